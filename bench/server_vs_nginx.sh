#!/usr/bin/env bash
# Throughput of kabloom-server against nginx serving the same small level file, side by side: both with
# the same number of workers, wrk with the same settings, runs alternated so that both see the same load
# on the machine, each pair once with a log line per request (to a file) and once without. Prints the
# median and the best requests per second of each and their ratios.
#
#   bench/server_vs_nginx.sh build/server/kabloom-server [ROUNDS] [SECONDS]
#
# Needs wrk and nginx (any nginx package; it is used only here, not by the project).
set -euo pipefail

server=${1:?usage: server_vs_nginx.sh KABLOOM_SERVER [ROUNDS] [SECONDS]}
rounds=${2:-6}
seconds=${3:-3}
threads=2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
file=A_armorix/1.txt
command -v nginx >/dev/null || { echo "server_vs_nginx: nginx is not installed" >&2; exit 1; }
command -v wrk >/dev/null || { echo "server_vs_nginx: wrk is not installed" >&2; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for conf in logged quiet; do
        [ -f "$work/$conf.pid" ] && kill "$(cat "$work/$conf.pid")" 2>/dev/null || true
    done
    sleep 0.2
    rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

nginx_conf() {  # name port access_log
    mkdir -p "$work/$1"
    cat >"$work/$1.conf" <<CONF
worker_processes $threads;
pid $work/$1.pid;
error_log $work/$1/error.log;
events { worker_connections 4096; use epoll; }
http {
    access_log $3;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 1000000;
    client_body_temp_path $work/$1/body;
    proxy_temp_path $work/$1/proxy;
    fastcgi_temp_path $work/$1/fastcgi;
    uwsgi_temp_path $work/$1/uwsgi;
    scgi_temp_path $work/$1/scgi;
    server {
        listen 127.0.0.1:$2;
        root $root/data;
        location / { add_header Cache-Control no-store; }
    }
}
CONF
    nginx -c "$work/$1.conf"
}

declare -A port
for name in server_logged server_quiet nginx_logged nginx_quiet; do port[$name]=$(free_port); done
"$server" --port "${port[server_logged]}" --threads $threads --root "$root/data" >>"$work/server.log" &
pids+=($!)
"$server" --port "${port[server_quiet]}" --threads $threads --root "$root/data" --quiet >/dev/null &
pids+=($!)
nginx_conf logged "${port[nginx_logged]}" "$work/nginx-access.log"
nginx_conf quiet "${port[nginx_quiet]}" off
sleep 0.5

for c in 8 64; do
    for _ in $(seq "$rounds"); do
        for name in server_logged nginx_logged server_quiet nginx_quiet; do
            rps=$(wrk -t2 -c$c -d"${seconds}s" "http://127.0.0.1:${port[$name]}/$file" | awk '/Requests\/sec/{print $2}')
            echo "c$c $name $rps"
            : >"$work/server.log"
            : >"$work/nginx-access.log"
        done
    done
done | python3 -c '
import collections, statistics, sys
runs = collections.defaultdict(list)
for line in sys.stdin:
    c, name, rps = line.split()
    runs[(c, name)].append(float(rps))
for c in ("c8", "c64"):
    for mode in ("logged", "quiet"):
        ours, theirs = runs[(c, "server_" + mode)], runs[(c, "nginx_" + mode)]
        print(f"{c:3} {mode:6}  kabloom-server median {statistics.median(ours)/1e3:6.1f}k best {max(ours)/1e3:6.1f}k"
              f"  nginx median {statistics.median(theirs)/1e3:6.1f}k best {max(theirs)/1e3:6.1f}k"
              f"  ratio median {statistics.median(ours)/statistics.median(theirs):.2f}"
              f" best {max(ours)/max(theirs):.2f}")
'
