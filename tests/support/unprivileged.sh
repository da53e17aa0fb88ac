#!/bin/sh
# Runs a test program as a user whom file permissions bind, so permission
# cases run in CI instead of being skipped. Under root (as in CI) that is
# "nobody", with a home it can write to; any other user runs it as itself.
#   unprivileged.sh COMMAND [ARGS...]
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$@"
fi
exec "$@"
