#!/usr/bin/env bash
# Records what the headless program prints on a fixed set of runs, so that a change meant to keep behaviour
# can be checked line for line against the same record taken before it:
#
#   scripts/behaviour_record.sh BUILD_DIR OUT_DIR              # records into OUT_DIR
#   scripts/behaviour_record.sh BUILD_DIR OUT_DIR BEFORE_DIR   # and compares with an earlier record
#
# With BEFORE_DIR it prints the differing lines (`diff -r`) and exits 1 when there are any.
#
# The runs: every screen loaded by its name (its `screen`, `dump`, `log` and the `state` of every behaviour
# class alive there), a bomber round, a maze round in each mode, and a whole battle between two program
# copies through a real kabloom-server on an ephemeral loopback port. The battle runs in real time, so its
# record keeps only what does not hang on the timing of replies: the frame counts, clocks and positions that
# move while waiting are dropped (`battle_filter` below). Last, every headless script of tests/behaviour/ runs
# at a landscape and a portrait size, keeping what it prints and the pictures it saves.
#
# PARTS="screens rounds battle scripts" (the default) picks the parts to record.
set -euo pipefail

build=${1:?usage: behaviour_record.sh BUILD_DIR OUT_DIR [BEFORE_DIR]}
out=${2:?usage: behaviour_record.sh BUILD_DIR OUT_DIR [BEFORE_DIR]}
before=${3:-}
build=$(realpath "$build")
game="$build/src/app/kabloom"
server="$build/server/kabloom-server"
jobs=${JOBS:-6}
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
work=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Every name a caller may pass, as the scene table lists them.
scenes=(Home home home_bomb MainMenu Bando_Play Bando_Play_new Bando_Play_conti Bando_Menu bando_Menu
    bomber_Bando_Play multi_list_battle multi_list_level play_multi play_multi_2 GamePlay BanDo_Play)

# Every behaviour class, as the sources name them.
mapfile -t classes < <(grep -rhoE 'class_name\(\) const override \{ return "[^"]+"' "$here/src" |
    sed -E 's/.*return "([^"]+)"/\1/' | sort -u)

# Runs the program on a script from standard input in a fresh data folder; prints its output and status.
# The battle server is one that refuses at once, so screens that ask it fail the same way every time.
run_game() {
    local dir
    dir=$(mktemp -d -p "$work")
    local status=0
    "$game" --headless --seed 7 --data-dir "$dir" --battle-server "http://127.0.0.1:9/bomber_file/" \
        --script - "$@" 2>"$dir/err" || status=$?
    grep '^kabloom: script line' "$dir/err" | jq -R -c '{stopped: .}' || true
    echo "{\"status\": $status}"
    rm -rf "$dir"
}
# The run's own folders are named in some log lines.
run_game_named() {
    run_game "$@" | sed "s#$work/[A-Za-z0-9._]*#DATA#g"
}
export -f run_game run_game_named
export game work

# PARTS picks what to record (all by default).
parts=" ${PARTS:-screens rounds battle scripts} "

if [[ $parts == *" screens "* ]]; then
# 1. Which classes are alive on each screen: one short run per pair, side by side.
for s in "${scenes[@]}"; do
    for c in "${classes[@]}"; do
        printf '%s %s\n' "$s" "$c"
    done
done | xargs -P "$jobs" -n 2 bash -c \
    'printf "load %s\nrun 1\nstate %s\n" "$0" "$1" | run_game | tail -1 | grep -q "\"status\": 0" && echo "$0 $1"' \
    >"$work/alive" || true

# 2. Each screen: its lines, then the state of each class alive there.
for s in "${scenes[@]}"; do
    {
        printf 'load %s\nrun 1\nscreen\ndump\nstate\n' "$s"
        awk -v s="$s" '$1 == s { print "state " $2 }' "$work/alive" | sort
        printf 'run 2\nscreen\ndump\nlog\n'
    } | run_game_named >"$out/screen_$s.jsonl"
done

fi

if [[ $parts == *" rounds "* ]]; then
# 3. A bomber round: up and right, a bomb, away from it, the blast; then the setting board.
run_game_named >"$out/bomber_round.jsonl" <<'EOF'
click Kabloom
run 0.5
tap go_1_player
run 1
state GamePlay_manager_bomb_new
key down Up
run 0.6
key up Up
tap putBomb
key down Down
run 0.6
key up Down
run 1
dump
state bomb_explotion
run 3
dump
state GamePlay_manager_bomb_new
state bomber_play_new
tap putBomb
run 0.2
key down Right
run 1
key up Right
run 4
dump
state bomber_play_new
state GamePlay_manager_bomb_new
tap go_setting
run 0.5
dump
log
EOF

# 4. The maze in new mode and in continue mode with the companion: the same walk, a bomb each, the blast.
maze_round() {
    cat <<EOF
click Wheelzo
run 5
click "$1"
run 1
$4
state GamePlay_manager
key down Right
run 0.6
key up Right
tap putBomb
key down Left
run 0.6
key up Left
run 1
dump
state $2
run 3
dump
state GamePlay_manager
state $3
tap putBomb
run 0.2
key down Up
run 1
key up Up
run 4
dump
state GamePlay_manager
log
EOF
}
maze_round "New Mode" bomb_explotion_new player_action_new "" | run_game_named >"$out/maze_new.jsonl"
maze_round Continue bomb_explotion_team player_action $'tap player_team_btn\nrun 0.5' | run_game_named >"$out/maze_continue.jsonl"

fi

if [[ $parts == *" battle "* ]]; then
# 5. A whole battle: player 1 waits in battle 3, player 2 joins; player 1 walks and bombs a brick, player 2
#    bombs itself. Both print their end.
root="$work/root"
mkdir -p "$root" "$work/secret"
cp -r "$here/data/." "$root/"
"$server" --bind 127.0.0.1 --port 0 --root "$root" --battle-secret-file "$work/secret/s" \
    >"$work/server.out" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 100); do
    port=$(sed -nE 's/.*listening on [^0-9]*([0-9.]+:)?([0-9]+).*/\2/p' "$work/server.out" | head -1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "kabloom-server did not start" >&2; cat "$work/server.out" >&2; exit 1; }
battle="http://127.0.0.1:$port/bomber_file/"

battle_game() {
    local dir
    dir=$(mktemp -d -p "$work")
    local status=0
    "$game" --headless --realtime --seed "$1" --data-dir "$dir" --battle-server "$battle" --script "$2" \
        2>"$dir/err" || status=$?
    # The reason a script stopped, as a line of its own.
    grep '^kabloom: script line' "$dir/err" | jq -R -c '{stopped: .}' || true
    echo "{\"status\": $status}"
}
cat >"$work/p1.script" <<'EOF'
click Kabloom
run 0.5
tap go_2_player
wait-scene multi_list_battle 5
wait-text "Battle 3\n0 online" 10
tap go_3
wait-scene play_multi 30
wait-state GamePlay_multi start_game true 30
state GamePlay_multi
state player_1_gen_stone
key down Up
run 0.2
wait-state player_1_action move_status false 5
key up Up
state player_1_action
tap putBomb
key down Down
run 1
key up Down
run 4
state player_1_gen_stone
wait-state player_1_2_action bombs_received 1 40
wait-state GamePlay_multi game_finish true 30
state GamePlay_multi
state player_1_action
find go_win_loose
find putBomb
find "putBomb(Clone)"
EOF
cat >"$work/p2.script" <<'EOF'
click Kabloom
run 0.5
tap go_2_player
wait-scene multi_list_battle 5
wait-text "Battle 3\n1 online" 20
tap go_3
wait-scene play_multi_2 10
wait-state player_2_gen_stone gen_status true 10
run 1
state player_2_event
tap putBomb
run 0.5
state player_2_event
wait-text "YOU LOOSE" 40
run 3
state GamePlay_multi
state player_2_gen_stone
find go_win_loose
find putBomb
find "putBomb(Clone)"
EOF
battle_game 11 "$work/p1.script" >"$work/p1.raw" &
p1=$!
sleep 3
battle_game 12 "$work/p2.script" >"$work/p2.raw"
wait "$p1"

# What hangs on the timing of the replies is dropped from the battle's record.
battle_filter='
def drop: del(.frame, .time_play, .time_wait_gen_brick, .time_wait_die, .time_no_player,
    .player_1_largest_step, .enemy_largest_step, .player_pos, .player_1,
    .read_events_status, .read_state_status, .send_move_status, .send_bomb_status, .running_send_ready,
    .running_gen_brick, .running_empty_file_2)
    | if has("list_Enemy") and (.list_Enemy | type) == "array" then .list_Enemy |= length else . end;
if type == "object" then drop else . end'
for p in p1 p2; do
    jq -c "$battle_filter" "$work/$p.raw" >"$out/battle_$p.jsonl"
done
fi

if [[ $parts == *" scripts "* ]]; then
# 5. Every script of tests/behaviour/ (menus, a round of each game, the battle's match screens as they open,
# a recorded and replayed bomber round) at two sizes: its output, and its screenshots beside it.
for script in "$here"/tests/behaviour/*.script; do
    name=$(basename "$script" .script)
    for size in 960x540 720x1280; do
        dir="$out/scripts/$name-$size"
        mkdir -p "$dir/data"
        record=()
        [[ $name == replay ]] && record=(--record replay.txt)
        (cd "$dir" && "$game" --headless --seed 7 --dt 0.016666668 --size "$size" --data-dir data \
            --battle-server http://127.0.0.1:1/bomber_file/ "${record[@]}" --script "$script" \
            >out.jsonl 2>err.txt) || echo "exit $?" >>"$dir/out.jsonl"
        if [[ $name == replay ]]; then
            (cd "$dir" && "$game" --headless --replay replay.txt >replayed.jsonl 2>>err.txt) ||
                echo "exit $?" >>"$dir/replayed.jsonl"
            rm -f "$dir/replay.txt"
        fi
        rm -rf "$dir/data"
    done
done
fi
echo "recorded into $out"
if [ -n "$before" ]; then
    diff -r "$before" "$out"
    echo "the same lines as $before"
fi
