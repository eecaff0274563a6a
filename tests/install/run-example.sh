#!/usr/bin/env bash
# Runs the examples against the installed test server, as a new user would: starts
# PREFIX/bin/qxmlaccessor-testserver with the installed sample market on a free
# loopback port and a login made up for this run, runs each example in turn against
# that one server (`HOST PORT LOGIN LOG_DIR`, the password in QXA_PASSWORD, the
# installed library on LD_LIBRARY_PATH) and stops the server. Before each run a line
# `== EXAMPLE` goes to standard output. An example given as `wrong-password:EXAMPLE`
# is run with a password the server refuses: it must fail, and its standard error
# follows its line. Exits at the first example that does not do as it should, with
# its status (1 for a refused login that did not fail).
#   run-example.sh PREFIX LIBDIR LOG_DIR EXAMPLE...
set -u
if [ $# -lt 4 ]; then
    echo "usage: $0 PREFIX LIBDIR LOG_DIR EXAMPLE..." >&2
    exit 2
fi
prefix=$1 libdir=$2 log_dir=$3
shift 3
server=$prefix/bin/qxmlaccessor-testserver
market=$prefix/share/qxmlaccessor/market.xml
for file in "$server" "${@#wrong-password:}"; do
    if [ ! -x "$file" ]; then
        echo "run-example: $file is not there" >&2
        exit 2
    fi
done
mkdir -p "$log_dir" || exit 2
. "$(dirname "$0")/../../tools/testserver-start.sh"
start_testserver run-example "$server" "$market" example 60

for example in "$@"; do
    echo "== $(basename "${example#wrong-password:}")"
    case "$example" in
        wrong-password:*)
            refused=$(QXA_PASSWORD="not-$password" LD_LIBRARY_PATH=$prefix/$libdir \
                "${example#wrong-password:}" 127.0.0.1 "$port" example "$log_dir" 2>&1 >/dev/null)
            status=$?
            echo "$refused"
            if [ $status -eq 0 ]; then
                echo "run-example: $example logged in with a wrong password" >&2
                exit 1
            fi
            ;;
        *)
            QXA_PASSWORD=$password LD_LIBRARY_PATH=$prefix/$libdir "$example" 127.0.0.1 "$port" example "$log_dir" ||
                exit $?
            ;;
    esac
done
