#!/usr/bin/env bash
# A local Redis Cluster for tests and trials: three masters and three replicas on loopback, in a scratch
# folder, with a short node time-out, no persistence and `cluster-require-full-coverage no`.
#
#     scripts/redis-cluster.sh start DIR [PORT x6]   # default ports 7101..7106; bus ports are PORT+10000
#     scripts/redis-cluster.sh stop DIR              # stops the nodes started in DIR and empties it
#
# `start` prints the six "127.0.0.1:PORT" addresses, masters first, one a line, once the cluster is ready
# (also kept in DIR/nodes.txt). It needs Debian's redis-server and redis-cli (package redis-server).
set -euo pipefail

usage() {
    echo "usage: $0 start DIR [PORT PORT PORT PORT PORT PORT] | stop DIR" >&2
    exit 2
}

[ $# -ge 2 ] || usage
action=$1
dir=$2
shift 2

node_timeout_ms=${KABLOOM_CLUSTER_NODE_TIMEOUT_MS:-1000}

ask() {
    redis-cli -h 127.0.0.1 -p "$1" --no-auth-warning "${@:2}"
}

stop_cluster() {
    [ -d "$dir" ] || return 0
    # Only the redis-servers this script started in DIR: their pid files name them. Read every pid first,
    # since a node removes its pid file as it stops.
    local pids=() pidfile pid
    for pidfile in "$dir"/node-*/redis.pid; do
        pid=$(cat "$pidfile" 2>/dev/null || true)
        [ -n "$pid" ] && pids+=("$pid")
    done
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        for _ in $(seq 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf "${dir:?}"/node-* "$dir/nodes.txt" "$dir/create.log"
}

start_cluster() {
    command -v redis-server >/dev/null || { echo "$0: redis-server is not installed" >&2; exit 1; }
    command -v redis-cli >/dev/null || { echo "$0: redis-cli is not installed" >&2; exit 1; }
    local ports=("$@")
    if [ ${#ports[@]} -eq 0 ]; then
        ports=(7101 7102 7103 7104 7105 7106)
    fi
    [ ${#ports[@]} -eq 6 ] || usage
    local port
    for port in "${ports[@]}"; do
        [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1024 ] && [ "$port" -le 55535 ] ||
            { echo "$0: port $port is not between 1024 and 55535" >&2; exit 2; }
    done
    mkdir -p "$dir"
    stop_cluster
    local addresses=()
    for port in "${ports[@]}"; do
        local node="$dir/node-$port"
        mkdir -p "$node"
        redis-server --port "$port" --bind 127.0.0.1 --daemonize yes \
            --dir "$node" --pidfile "$node/redis.pid" --logfile "$node/redis.log" \
            --cluster-enabled yes --cluster-config-file "$node/nodes.conf" \
            --cluster-node-timeout "$node_timeout_ms" --cluster-require-full-coverage no \
            --save "" --appendonly no --maxmemory 64mb --maxmemory-policy noeviction
        addresses+=("127.0.0.1:$port")
    done
    for port in "${ports[@]}"; do
        for _ in $(seq 200); do
            [ "$(ask "$port" PING 2>/dev/null || true)" = PONG ] && break
            sleep 0.05
        done
        [ "$(ask "$port" PING 2>/dev/null || true)" = PONG ] ||
            { echo "$0: the node on port $port did not come up" >&2; stop_cluster; exit 1; }
    done
    if ! redis-cli --cluster create "${addresses[@]}" --cluster-replicas 1 --cluster-yes >"$dir/create.log" 2>&1; then
        echo "$0: the cluster was not created (see $dir/create.log)" >&2
        stop_cluster
        exit 1
    fi
    # Ready once every node sees the whole map and each master has its replica.
    local ready=0
    for _ in $(seq 400); do
        ready=1
        for port in "${ports[@]}"; do
            if ! ask "$port" CLUSTER INFO 2>/dev/null | grep -q '^cluster_state:ok'; then
                ready=0
                break
            fi
        done
        if [ $ready -eq 1 ] && [ "$(ask "${ports[0]}" CLUSTER NODES | grep -c slave || true)" -eq 3 ]; then
            # ... and every replica has its master's data.
            local synced=0
            for port in "${ports[@]}"; do
                if ask "$port" INFO replication | grep -q '^master_link_status:up'; then
                    synced=$((synced + 1))
                fi
            done
            [ $synced -eq 3 ] && break
        fi
        ready=0
        sleep 0.05
    done
    [ $ready -eq 1 ] || { echo "$0: the cluster did not become ready" >&2; stop_cluster; exit 1; }
    ask "${ports[0]}" CLUSTER NODES |
        awk '{ split($2, a, "@"); role = ($3 ~ /master/) ? 0 : 1; print role, a[1] }' |
        sort | awk '{ print $2 }' >"$dir/nodes.txt"
    cat "$dir/nodes.txt"
}

case "$action" in
    start) start_cluster "$@" ;;
    stop) stop_cluster ;;
    *) usage ;;
esac
