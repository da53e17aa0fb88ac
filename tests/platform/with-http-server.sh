#!/usr/bin/env bash
# Runs a test program (under Wine) beside the web servers of http_routes.py:
# with-http-server.sh COMMAND... The program finds them through
# QUILLANE_HTTP_PORT, QUILLANE_HTTPS_PORT, QUILLANE_HTTP_LOG (the request log)
# and QUILLANE_TEST_CERT (the https server's self-signed certificate, PEM).
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WORK=$(mktemp -d)
SERVER=""
cleanup() {
    if [ -n "$SERVER" ]; then
        kill "$SERVER" 2>/dev/null || true
        wait "$SERVER" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost \
    -keyout "$WORK/key.pem" -out "$WORK/cert.pem" >/dev/null 2>&1
: >"$WORK/requests.log"
python3 "$HERE/http_routes.py" --ports "$WORK/ports" --log "$WORK/requests.log" \
    --cert "$WORK/cert.pem" --key "$WORK/key.pem" &
SERVER=$!
for _ in $(seq 100); do
    [ -s "$WORK/ports" ] && break
    sleep 0.1
done
read -r HTTP_PORT HTTPS_PORT <"$WORK/ports"
export QUILLANE_HTTP_PORT=$HTTP_PORT QUILLANE_HTTPS_PORT=$HTTPS_PORT
export QUILLANE_HTTP_LOG="$WORK/requests.log" QUILLANE_TEST_CERT="$WORK/cert.pem"
"$@"
