# Sourced by the scripts that run a client against the test server program:
#   start_testserver NAME SERVER MARKET LOGIN WAIT_SECONDS [SERVER OPTIONS...]
# starts SERVER with MARKET on a free loopback port and LOGIN with a password made
# up for this run (16 characters; the login takes at most 20: no built-in one),
# stops it when the script exits, and sets `port` and `password`. NAME prefixes
# the failure text; on a failure the script exits 1.
start_testserver() {
    local name=$1 server=$2 market=$3 login=$4 wait_seconds=$5
    server_errors=$(mktemp) || exit 2
    password=$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')
    local extra=("${@:6}")
    coproc SERVER { exec "$server" --port 0 --market "$market" --user "$login:$password" "${extra[@]}" 2>"$server_errors"; }
    server_pid=$SERVER_PID
    trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; rm -f "$server_errors"' EXIT
    # The server names its port once it listens; a loaded machine may take a while.
    port=""
    local line
    if read -r -t "$wait_seconds" -u "${SERVER[0]}" line; then
        port=$(sed -n 's/^testserver listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' <<<"$line")
    fi
    if [ -z "$port" ]; then
        echo "$name: the test server did not start:" >&2
        cat "$server_errors" >&2
        exit 1
    fi
}
