#!/usr/bin/env bash
# Soaks a real arena-services process: 1,000 clients in 500 rooms at 20 events/s per room for a
# minute, while a flood goes to room members that never read and 500 slow connections trickle
# frames they never finish. Prints the good clients' delivery times (p50, p99, max), what was
# lost, and the server's CPU use and peak memory.
#
#   bench/soak.sh [BUILD_DIR] [extra options of bench_ServiceSoak, e.g. --seconds 20]
#
# BUILD_DIR defaults to build/release (cmake --preset release && cmake --build --preset release).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
[[ $# -gt 0 ]] && shift
server="$build/app/arena-services"
soak="$build/bench/bench_ServiceSoak"
for f in "$server" "$soak"; do
  [[ -x "$f" ]] || { echo "missing $f: build the preset first" >&2; exit 2; }
done
data=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 23777)
echo '{"pushPort": 0}' > "$data/services.json"
"$server" --listen "127.0.0.1:$port" --data-dir "$data" > "$data/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q "listening on" "$data/server.log" 2>/dev/null && break
  sleep 0.1
done
echo "arena-services (pid $pid) on 127.0.0.1:$port; machine load: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
"$soak" --address "127.0.0.1:$port" --server-pid "$pid" "$@" || status=$?
echo "machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
