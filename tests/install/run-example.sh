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
. "$(dirname "$0")/../../tools/testserver-start.sh"
start_testserver run-example "$server" "$market" example 60

QXA_PASSWORD=$password LD_LIBRARY_PATH=$prefix/$libdir "$example" 127.0.0.1 "$port" example "$log_dir"
