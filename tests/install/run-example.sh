#!/usr/bin/env bash
# Runs the example client against the installed test server, as a new user would: starts
# PREFIX/bin/qxmlaccessor-testserver with the installed sample market on a free loopback
# port and a login made up for this run, runs the example and stops the server. Exits
# with the example's status.
#   run-example.sh PREFIX LIBDIR EXAMPLE LOG_DIR
set -u
if [ $# -ne 4 ]; then
    echo "usage: $0 PREFIX LIBDIR EXAMPLE LOG_DIR" >&2
    exit 2
fi
prefix=$1 libdir=$2 example=$3 log_dir=$4
server=$prefix/bin/qxmlaccessor-testserver
market=$prefix/share/qxmlaccessor/market.xml
for file in "$server" "$example"; do
    if [ ! -x "$file" ]; then
        echo "run-example: $file is not there" >&2
        exit 2
    fi
done
mkdir -p "$log_dir" || exit 2
server_errors=$(mktemp) || exit 2

password=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
coproc SERVER { exec "$server" --port 0 --market "$market" --user "example:$password" 2>"$server_errors"; }
server_pid=$SERVER_PID
stop_server() {
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
    rm -f "$server_errors"
}
trap stop_server EXIT

# The server names its port once it listens; a loaded machine may take a while.
port=""
if read -r -t 60 -u "${SERVER[0]}" line; then
    port=$(sed -n 's/^testserver listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' <<<"$line")
fi
if [ -z "$port" ]; then
    echo "run-example: the installed test server did not start:" >&2
    cat "$server_errors" >&2
    exit 1
fi

QXA_PASSWORD=$password LD_LIBRARY_PATH=$prefix/$libdir "$example" 127.0.0.1 "$port" example "$log_dir"
