#!/bin/sh
# Runs a test program as a user whom file permissions bind. Under root (as in
# CI) that is "nobody"; any other user runs it as itself.
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
fi
exec "$@"
