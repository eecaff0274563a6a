#!/usr/bin/env bash
# Runs the demo client against the test server: starts `testserver` with the sample
# market on a free loopback port and a login made up for this run, runs the demo and
# stops the server. Exits with the demo's status.
#   run-demo.sh BUILD_DIR [demo options, e.g. --verbose]
# With QXA_DEMO_CSP=MP the session runs over crypto kind 4: the test server learns
# the demo user's certificate from BUILD_DIR/test-pki (made by the build).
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
. "$source_dir/tools/testserver-start.sh"
server_options=()
demo_options=()
case "${QXA_DEMO_CSP:-}" in
    "") ;;
    MP)
        pki=$build/test-pki
        if [ ! -f "$pki/user4.pem" ] || [ ! -f "$build/libmespro.so" ]; then
            echo "run-demo: $pki or $build/libmespro.so is not built" >&2
            exit 2
        fi
        server_options=(--provider-ca "$pki/ca.pem" --provider-user "demo:4:$pki/user4.pem")
        demo_options=(--csp-mp "$pki")
        ;;
    MPSSL)
        pki=$build/test-pki
        if [ ! -f "$pki/user5.pem" ] || [ ! -f "$build/libsslpro.so" ] || [ ! -f "$build/libmespro.so" ]; then
            echo "run-demo: $pki, $build/libsslpro.so or $build/libmespro.so is not built" >&2
            exit 2
        fi
        server_options=(--provider-ca "$pki/ca.pem" --provider-ssl "$pki/server.key:$pki/server.pem"
                        --provider-user "demo:5:$pki/user5.pem")
        demo_options=(--csp-ssl "$pki")
        ;;
    *)
        echo "run-demo: QXA_DEMO_CSP is MP, MPSSL or empty" >&2
        exit 2
        ;;
esac
start_testserver run-demo "$server" "$source_dir/testserver/market.xml" demo 10 "${server_options[@]}"
case "${QXA_DEMO_CSP:-}" in
    MP) kind=", crypto kind 4" ;;
    MPSSL)
        kind=", crypto kind 5"
        # The user's key under this run's password, which is also its login password.
        demo_key=$pki/demo-user5.key
        (umask 077 && QXA_DEMO_KEY_PASSWORD=$password openssl pkey -in "$pki/user5.key" -aes256 \
            -passout env:QXA_DEMO_KEY_PASSWORD -out "$demo_key") || exit 2
        ;;
    *) kind="" ;;
esac
echo "run-demo: testserver on 127.0.0.1:$port with testserver/market.xml$kind"

QXA_DEMO_PASSWORD=$password "$demo" "${demo_options[@]}" --host 127.0.0.1 --port "$port" --login demo --log-dir "$log_dir" "$@"
status=$?
[ -n "${demo_key:-}" ] && rm -f "$demo_key"
[ $status -eq 0 ] || echo "run-demo: the library's logs are in $log_dir" >&2
exit $status
