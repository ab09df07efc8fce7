#!/usr/bin/env bash
# Runs the headless scripts of tests/behaviour/ through a kabloom program and keeps what they print and
# draw, so that two builds (before and after a change that must not change behaviour) can be compared.
#
#   scripts/behaviour_check.sh record KABLOOM OUT      runs every script, writes OUT/NAME/{out.jsonl,*.png}
#   scripts/behaviour_check.sh compare KABLOOM GOLDEN  runs them again and diffs against GOLDEN
#
# Every run has a fixed seed, frame time and a fresh data folder; the battle server address points at a
# closed loopback port, so the lobby never meets a server.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
scripts_dir="$here/tests/behaviour"

run_all() {
    local kabloom="$1" out="$2"
    rm -rf "$out"
    mkdir -p "$out"
    local size
    for script in "$scripts_dir"/*.script; do
        local name
        name="$(basename "$script" .script)"
        for size in 960x540 720x1280; do
            local dir="$out/$name-$size"
            mkdir -p "$dir/data"
            local record=()
            [[ "$name" == replay ]] && record=(--record replay.txt)
            (cd "$dir" && "$kabloom" --headless --seed 7 --dt 0.016666668 --size "$size" --data-dir data \
                --battle-server http://127.0.0.1:1/bomber_file/ "${record[@]}" --script "$script" \
                >out.jsonl 2>err.txt) || echo "exit $?" >>"$dir/out.jsonl"
            if [[ "$name" == replay ]]; then
                (cd "$dir" && "$kabloom" --headless --replay replay.txt >replayed.jsonl 2>>err.txt) ||
                    echo "exit $?" >>"$dir/replayed.jsonl"
                rm -f "$dir/replay.txt"
            fi
            rm -rf "$dir/data"
        done
    done
}

case "${1:-}" in
    record)
        run_all "$(realpath "$2")" "$3"
        ;;
    compare)
        golden="$(realpath "$3")"
        fresh="$(mktemp -d)"
        trap 'rm -rf "$fresh"' EXIT
        run_all "$(realpath "$2")" "$fresh/run"
        status=0
        diff -r "$golden" "$fresh/run" >"$fresh/diff.txt" || status=1
        if ((status)); then
            # PNG files that differ are listed by name; text differences are shown line by line.
            cat "$fresh/diff.txt"
        else
            echo "same output in every run"
        fi
        exit $status
        ;;
    *)
        echo "usage: $0 record|compare KABLOOM DIR" >&2
        exit 2
        ;;
esac
