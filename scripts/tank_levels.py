#!/usr/bin/env python3
"""Writes the bundled tank levels, data/A_armorix/1.txt to 40.txt, from the drawings below.

Each field is drawn as 13 rows of 13 tiles, the top row (row 12) first:
  .  empty       B  brick      S  stone      G  grass      I  snow      W  river
The castle's surroundings are drawn separately at quarter-tile size (one world unit), because they sit
on half tiles around the castle. The three spawn tiles at the top (columns 0, 6 and 12), the player's start
(row 0, column 4) and the castle itself must stay empty; the level files test checks that and that every
spawn point can reach the castle and the player.

Run from the repository root: python3 scripts/tank_levels.py
"""

import os

# Quarter cells (x, y in world units, the cell's lower-left corner) around the castle, which covers x 11 to
# 15 and y 0 to 3 with the eagle at x 12 to 14, y 0 to 2.
def _ring(x0, x1, y_top):
    cells = [(x0, y) for y in range(0, y_top + 1)] + [(x1, y) for y in range(0, y_top + 1)]
    cells += [(x, y_top) for x in range(x0 + 1, x1)]
    return cells

CASTLES = {
    # stone all round: no ordinary shell gets in
    "fort": {"S": _ring(10, 15, 3)},
    # stone over the top and on the right, bricks on the player's side
    "guard": {
        "S": [(x, 3) for x in range(10, 16)] + [(15, y) for y in range(3)],
        "B": [(10, y) for y in range(3)],
    },
    # a stone roof with brick sides
    "roof": {
        "S": [(x, 3) for x in range(10, 16)],
        "B": [(10, y) for y in range(3)] + [(15, y) for y in range(3)],
    },
    # a stone roof reaching out to the right over brick sides
    "long_roof": {
        "S": [(x, 3) for x in range(10, 18)] + [(16, 2), (17, 2)],
        "B": [(10, y) for y in range(3)] + [(15, y) for y in range(3)],
    },
    # stone sides under a brick roof
    "walls": {
        "S": [(10, y) for y in range(4)] + [(15, y) for y in range(4)],
        "B": [(x, 3) for x in range(11, 15)],
    },
    # two brick rings
    "double": {"B": _ring(10, 15, 3) + [(x, 4) for x in range(10, 16)] + [(16, y) for y in range(5)]},
    # one brick ring
    "ring": {"B": _ring(10, 15, 3)},
    # a brick roof with stone corners
    "corners": {
        "B": [(x, 3) for x in range(11, 15)] + [(10, 0), (10, 1), (15, 0), (15, 1)],
        "S": [(10, 2), (10, 3), (15, 2), (15, 3)],
    },
    # bricks on the left and over the top, open to the right
    "half_ring": {"B": [(10, y) for y in range(4)] + [(x, 3) for x in range(11, 15)]},
    # stone beside the eagle, open above
    "flanks": {"S": [(10, 0), (10, 1), (15, 0), (15, 1)]},
    # a brick roof only
    "lid": {"B": [(x, 3) for x in range(11, 15)]},
    # nothing but the castle's own bricks
    "bare": {},
}

# (name, field rows top to bottom, castle) for levels 1 to 20; levels 21 to 40 play the same fields turned
# round (rows 3 to 10 upside down) with weaker castles, more and faster enemies.
FIELDS = [
    ("open ground", [
        ".............",
        ".B.B.B.B.B.B.",
        ".B.B.B.B.B.B.",
        ".B.B.....B.B.",
        ".B.B.SSS.B.B.",
        ".............",
        "BB.BB...BB.BB",
        ".............",
        ".B.B.B.B.B.B.",
        ".B.B.....B.B.",
        ".B.B.BBB.B.B.",
        "...B.........",
        "...B.........",
    ], "guard"),
    ("the long walls", [
        ".............",
        ".BBB..S..BBB.",
        ".............",
        "BB.BBBBBBB.BB",
        ".............",
        ".S.B.G.G.B.S.",
        ".S.B.G.G.B.S.",
        ".............",
        "BBB.BB.BB.BBB",
        ".............",
        "..B.BBBBB.B..",
        "..B.......B..",
        "..B.......B..",
    ], "fort"),
    ("the orchard", [
        ".............",
        "..GG.BSB.GG..",
        ".GGG.....GGG.",
        ".GG..B.B..GG.",
        ".....BBB.....",
        "SS.........SS",
        "...GG.S.GG...",
        "B..GG...GG..B",
        "BB.........BB",
        "...B.BBB.B...",
        ".B.B.....B.B.",
        ".B.........B.",
        ".B.........B.",
    ], "long_roof"),
    ("the crossing", [
        ".............",
        ".B.B..S..B.B.",
        ".B.B.....B.B.",
        ".....B.B.....",
        "WW.WWW.WWW.WW",
        ".............",
        ".BB.B.S.B.BB.",
        ".BB.B...B.BB.",
        ".............",
        "BB.BBB.BBB.BB",
        "...B.....B...",
        ".B.B.....B.B.",
        ".B.........B.",
    ], "long_roof"),
    ("the ice field", [
        ".............",
        ".BB..BSB..BB.",
        ".B.........B.",
        "...IIIIIII...",
        ".S.I.BBB.I.S.",
        ".S.I.....I.S.",
        "...IIIIIII...",
        ".BB.......BB.",
        "....B.S.B....",
        "BB..B...B..BB",
        "..B.......B..",
        "..B.....B.B..",
        "........B....",
    ], "long_roof"),
    ("the maze", [
        ".............",
        ".BBBB.S.BBBB.",
        ".B.........B.",
        ".B.BBB.BBB.B.",
        ".B.B.....B.B.",
        "...B.BBB.B...",
        "BB...B.B...BB",
        "...B.B.B.B...",
        ".B.B.....B.B.",
        ".B.BB.S.BB.B.",
        ".B.........B.",
        ".BBB.....BBB.",
        ".............",
    ], "roof"),
    ("the river bend", [
        ".............",
        ".B.B..S..B.B.",
        ".B.B.....B.B.",
        ".WWWW...WWWW.",
        "....W.B.W....",
        ".BB.W.B.W.BB.",
        ".BB.......BB.",
        "......S......",
        "BBB.BB.BB.BBB",
        "..............",
        ".B.BB...BB.B.",
        ".B.........B.",
        ".............",
    ], "walls"),
    ("the grass rows", [
        ".............",
        "GGGG.BSB.GGGG",
        ".............",
        ".B.B.B.B.B.B.",
        ".B.B.B.B.B.B.",
        "GGGGG...GGGGG",
        "......S......",
        ".S.B.B.B.B.S.",
        ".B.B.B.B.B.B.",
        ".............",
        "BBB.BBBBB.BBB",
        "..B.......B..",
        "..B.......B..",
    ], "walls"),
    ("the pillars", [
        ".............",
        ".S..B.S.B..S.",
        ".............",
        "..S..B.B..S..",
        ".....B.B.....",
        "S..S.....S..S",
        ".....BSB.....",
        "..S.......S..",
        "B...B...B...B",
        "..B..B.B..B..",
        ".B..B...B..B.",
        ".B.........B.",
        ".............",
    ], "corners"),
    ("the frozen lake", [
        ".............",
        ".B.B.BSB.B.B.",
        ".............",
        "IIIIII.IIIIII",
        "I.BB.I.I.BB.I",
        "I.BB.....BB.I",
        "IIII..S..IIII",
        ".............",
        ".BB.BB.BB.BB.",
        ".B...B.B...B.",
        "...B.....B...",
        ".B.B.....B.B.",
        ".B.........B.",
    ], "corners"),
    ("the two forts", [
        ".............",
        ".BBB.....BBB.",
        ".B.B..S..B.B.",
        ".BSB.....BSB.",
        ".............",
        "BB..B...B..BB",
        "....BBSBB....",
        ".............",
        ".SB.......BS.",
        ".BB.B.B.B.BB.",
        ".....B.B.....",
        ".B.........B.",
        ".B.........B.",
    ], "double"),
    ("the moat", [
        ".............",
        "..B..BSB..B..",
        "..B.......B..",
        "WWWW.WWW.WWWW",
        ".............",
        ".BB.BB.BB.BB.",
        ".B..B...B..B.",
        "......S......",
        "WW.WWW.WWW.WW",
        ".............",
        ".BB.B...B.BB.",
        ".B.........B.",
        ".............",
    ], "double"),
    ("the forest", [
        ".............",
        ".GGG.BSB.GGG.",
        ".GBG.....GBG.",
        ".GGG.GGG.GGG.",
        ".....GSG.....",
        "BB.........BB",
        ".GGG.B.B.GGG.",
        ".GBG.B.B.GBG.",
        ".GGG.....GGG.",
        "...B.BBB.B...",
        ".B.B.....B.B.",
        ".B.........B.",
        ".............",
    ], "ring"),
    ("the checkerboard", [
        ".............",
        ".B.B.BSB.B.B.",
        "B.B.B...B.B.B",
        ".B.B.B.B.B.B.",
        "B.S.B...B.S.B",
        ".B.B.B.B.B.B.",
        "B.B.B.S.B.B.B",
        ".B.B.B.B.B.B.",
        "B.B.B...B.B.B",
        ".B.B.....B.B.",
        "..B.......B..",
        ".B.........B.",
        ".............",
    ], "ring"),
    ("the bridges", [
        ".............",
        ".BB..BSB..BB.",
        ".............",
        "WWW.WWWWW.WWW",
        "..B.......B..",
        ".BB.BBSBB.BB.",
        ".............",
        "WWW.WWWWW.WWW",
        "..B.......B..",
        ".BB.B.B.B.BB.",
        ".............",
        ".B.B.....B.B.",
        ".B.........B.",
    ], "corners"),
    ("the fortress", [
        ".............",
        ".SSS.BSB.SSS.",
        ".B.........B.",
        ".B.BBB.BBB.B.",
        ".....B.B.....",
        "SBB.......BBS",
        "...S.BSB.S...",
        ".B.........B.",
        ".BBB.B.B.BBB.",
        "...S.....S...",
        ".B.B.....B.B.",
        ".B.........B.",
        ".............",
    ], "ring"),
    ("the snow lanes", [
        ".............",
        "IIII.BSB.IIII",
        ".B.........B.",
        ".B.IIIIIII.B.",
        ".B.I.B.B.I.B.",
        "...I.....I...",
        "BB.IIISIII.BB",
        ".............",
        ".BB.BB.BB.BB.",
        "...B.....B...",
        ".B.B.....B.B.",
        ".B.........B.",
        ".............",
    ], "bare"),
    ("the islands", [
        ".............",
        ".B.B.BSB.B.B.",
        ".............",
        ".WW.WW.WW.WW.",
        ".WB.WB.BW.BW.",
        ".............",
        "BB.S.BBB.S.BB",
        ".............",
        ".WW.WW.WW.WW.",
        ".BW.WB.BW.WB.",
        ".............",
        ".B.B.....B.B.",
        ".B.........B.",
    ], "bare"),
    ("the gauntlet", [
        ".............",
        ".S.S.BSB.S.S.",
        ".............",
        "BBB.BBBBB.BBB",
        "...G.....G...",
        ".S.G.BSB.G.S.",
        "...G.....G...",
        "BBB.BB.BB.BBB",
        ".............",
        ".S.B.B.B.B.S.",
        "...B.....B...",
        ".B.........B.",
        ".B.........B.",
    ], "bare"),
    ("the last stand", [
        ".............",
        ".SBS.BSB.SBS.",
        ".............",
        "B.BBB.S.BBB.B",
        "B.B.......B.B",
        "..B.SSSSS.B..",
        "......B......",
        ".BBBB...BBBB.",
        ".W.........W.",
        ".W.BB.S.BB.W.",
        "...B.....B...",
        ".B.........B.",
        ".............",
    ], "bare"),
]

# The castles of levels 21 to 40, weaker than those of the first round.
SECOND_ROUND_CASTLES = ["roof", "long_roof", "roof", "walls", "corners", "double", "corners", "double",
                        "ring", "corners", "ring", "walls", "half_ring", "ring", "flanks", "half_ring", "lid",
                        "half_ring", "bare", "flanks"]

KINDS = {"B": "brick", "S": "stone", "G": "grass", "I": "snow", "W": "river"}
ORDER = ["stone", "grass", "snow", "river", "brick"]


def header(level):
    # Speeds and counts rise evenly from level 1 to level 40.
    t = (level - 1) / 39.0
    speed = round(6.0 + 0.5 * t, 2)
    enemy_speed = round(3.0 + 2.5 * t, 2)
    enemy_bullet = round(10.0 + 6.0 * t, 2)
    count = 12 + (level - 1) * 18 // 39
    return "+level %d-%g-18-%g-%g-%d- // player speed, shell, enemy speed, enemy shell, enemies" % (
        level, speed, enemy_speed, enemy_bullet, count)


def quarters(rows, castle, mirror):
    """The field as a map from quarter cell (x, y) to a kind letter."""
    cells = {}
    if mirror:
        rows = rows[:2] + rows[2:10][::-1] + rows[10:]
    for i, line in enumerate(rows):
        line = line[:13].ljust(13, ".")
        if i >= 11 and line[4:8] != "....":
            raise ValueError("the player's start and the castle (row %d, columns 4 to 7) stay empty" % (12 - i))
        r = 12 - i
        for c, ch in enumerate(line):
            if ch != ".":
                for dx in (0, 1):
                    for dy in (0, 1):
                        cells[(2 * c + dx, 2 * r + dy)] = ch
    for ch, places in CASTLES[castle].items():
        for p in places:
            cells[p] = ch
    return cells


def level_text(level, rows, castle, mirror):
    cells = quarters(rows, castle, mirror)
    groups = {}
    for r in range(13):
        for c in range(13):
            tile = [cells.get((2 * c + dx, 2 * r + dy)) for dx in (0, 1) for dy in (0, 1)]
            kinds = set(t for t in tile if t)
            for ch in kinds:
                word = KINDS[ch]
                entry = groups.setdefault(word, {}).setdefault(r, [])
                if all(t == ch for t in tile):
                    entry.append(str(c))
                elif word in ("snow", "river"):
                    raise ValueError("level %d: %s only comes in whole tiles" % (level, word))
                else:
                    pairs = ["%d_%d" % (dx, dy) for dx in (0, 1) for dy in (0, 1)
                             if cells.get((2 * c + dx, 2 * r + dy)) == ch]
                    entry.append("%d_%s" % (c, "_".join(pairs)))
    out = [header(level), ""]
    for word in ORDER:
        if word not in groups:
            continue
        out.append("# " + word)
        for r in sorted(groups[word]):
            out.append("+%d-%s" % (r, "-".join(groups[word][r])))
        out.append("")
    return "\n".join(out)


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "A_armorix")
    levels = [(name, rows, castle, False) for name, rows, castle in FIELDS]
    levels += [(name, rows, castle, True) for (name, rows, _), castle in zip(FIELDS, SECOND_ROUND_CASTLES)]
    for n, (name, rows, castle, mirror) in enumerate(levels, start=1):
        with open(os.path.join(folder, "%d.txt" % n), "w") as f:
            f.write(level_text(n, rows, castle, mirror))
    with open(os.path.join(folder, "0_level.txt"), "w") as f:
        f.write("%d-25\n" % len(levels))


if __name__ == "__main__":
    main()
