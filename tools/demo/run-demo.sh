#!/usr/bin/env bash
# Runs the demo client against the test server: starts `testserver` with the sample
# market on a free loopback port and a login made up for this run, runs the demo and
# stops the server. Exits with the demo's status.
#   run-demo.sh BUILD_DIR [demo options, e.g. --verbose]
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [--verbose] [--timeout SECONDS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd) || exit 2
shift
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
server=$build/testserver
demo=$build/qxa_demo
for program in "$server" "$demo"; do
    if [ ! -x "$program" ]; then
        echo "run-demo: $program is not built" >&2
        exit 2
    fi
done
log_dir=${QXA_DEMO_LOG_DIR:-$build/demo-logs}
mkdir -p "$log_dir" || exit 2
server_errors=$(mktemp) || exit 2

# No built-in password: each run has its own (16 characters; the login takes at most 20).
password=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
coproc SERVER { exec "$server" --port 0 --market "$source_dir/testserver/market.xml" --user "demo:$password" \
    2>"$server_errors"; }
server_pid=$SERVER_PID
stop_server() {
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    rm -f "$server_errors"
}
trap stop_server EXIT

# The server names its port once it listens.
port=""
if read -r -t 10 -u "${SERVER[0]}" line; then
    port=$(sed -n 's/^testserver listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' <<<"$line")
fi
if [ -z "$port" ]; then
    echo "run-demo: the test server did not start:" >&2
    cat "$server_errors" >&2
    exit 1
fi
echo "run-demo: testserver on 127.0.0.1:$port with testserver/market.xml"

QXA_DEMO_PASSWORD=$password "$demo" --host 127.0.0.1 --port "$port" --login demo --log-dir "$log_dir" "$@"
status=$?
[ $status -eq 0 ] || echo "run-demo: the library's logs are in $log_dir" >&2
exit $status
