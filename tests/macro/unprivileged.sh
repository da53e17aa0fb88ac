#!/bin/sh
# Runs a test command as an unprivileged user when we are root, so file
# permission cases run in CI instead of being skipped.
#   unprivileged.sh COMMAND [ARGS...]
if [ "$(id -u)" = 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "$@"
fi
exec "$@"
