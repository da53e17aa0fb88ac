#!/usr/bin/env bash
# The Debian package, end to end: builds it with scripts/package, checks its
# file list, control data, desktop entry and manual pages, then (as root)
# installs it, runs the installed quillane-batches on a fixture and the
# installed quillane under X with a fresh home, checks that settings and log
# land in that home's folders, and removes the package again.
#   extra-checks.sh [BUILD_DIR]     (the package has its own build; BUILD_DIR only
#                                    lends the stand-in chooser, quillane_receiver)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
FIXTURES="$ROOT/tests/spreadsheet/fixtures"

WORK=$(mktemp -d)
PIDS=()
INSTALLED=no
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    if [ "$INSTALLED" = yes ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=120 \
            quillane >/dev/null 2>&1 || echo "could not remove the quillane package"
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
# Whatever else stops the check says where, never a bare exit status.
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" exited with status $?"' ERR
# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local tries=$(($1 * 10))
    shift
    for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.1; done
    return 1
}

# The tools of the check, by the package that brings each (all are in the
# lists that scripts/test installs).
missing=()
for tool in dpkg-deb:dpkg desktop-file-validate:desktop-file-utils identify:imagemagick \
    man:man-db Xvfb:xvfb openbox:openbox xdotool:xdotool xclip:xclip xprop:x11-utils; do
    command -v "${tool%%:*}" >/dev/null || missing+=("${tool%%:*} (package ${tool#*:})")
done
[ ${#missing[@]} -eq 0 ] || fail "not installed: ${missing[*]}"

echo "Building the package"
"$ROOT/scripts/package" >"$WORK/package.log" 2>&1 || {
    tail -n 40 "$WORK/package.log"
    fail "scripts/package failed"
}
VERSION=$(sed -n 's/^project(Quillane VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
ARCH=$(dpkg --print-architecture)
DEB="$ROOT/dist/quillane_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || fail "no $DEB"

# The files, and nothing else (no tests, no tools of the build).
expected="./usr/bin/quillane
./usr/bin/quillane-batches
./usr/share/applications/quillane.desktop"
for size in 16 22 24 32 48 64 128 256; do
    expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/quillane.png"
done
expected+=$'\n./usr/share/man/man1/quillane-batches.1.gz\n./usr/share/man/man1/quillane.1.gz'
expected+=$'\n./usr/share/doc/quillane/changelog.gz\n./usr/share/doc/quillane/copyright'
actual=$(dpkg-deb --fsys-tarfile "$DEB" | tar -t | grep -v '/$' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] || {
    diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual") || true
    fail "unexpected file list"
}

# Debian's own checks: no error (warnings are printed, not fatal).
lintian --fail-on error "$DEB" || fail "lintian found errors in $DEB"

# Control data: the dependencies come from the binaries, and nothing for
# building or testing.
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = quillane ] || fail "package name"
[ "$(field Version)" = "$VERSION" ] || fail "version $(field Version)"
[ "$(field Architecture)" = "$ARCH" ] || fail "architecture"
DEPENDS=$(field Depends)
# Debian 13 renamed libraries whose interface has a time_t in it: libasound2
# is libasound2t64 there, libqt6core6 libqt6core6t64.
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libasound2 libcurl4 libxtst6 libc6; do
    grep -qE "(^|, )$lib(t64)?( |,|$)" <<<"$DEPENDS" || fail "Depends lacks $lib (or ${lib}t64): $DEPENDS"
done
grep -qE -- '-dev( |,|$)|gtest|gmock|benchmark|cmake|imagemagick' <<<"$DEPENDS $(field Recommends)" &&
    fail "build or test packages among the dependencies: $DEPENDS"

# The desktop entry, the icons and the manual pages, from an unpacked copy.
UNPACKED="$WORK/root"
dpkg-deb -x "$DEB" "$UNPACKED"
DESKTOP="$UNPACKED/usr/share/applications/quillane.desktop"
desktop-file-validate "$DESKTOP" || fail "desktop-file-validate"
for key in 'Name=Quillane' 'Exec=quillane' 'Icon=quillane' 'Categories=Utility;' \
    'StartupWMClass=Quillane'; do
    grep -qx "$key" "$DESKTOP" || fail "desktop entry lacks $key"
done
for size in 16 22 24 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$UNPACKED/usr/share/icons/hicolor/${size}x${size}/apps/quillane.png")
    [ "$got" = "${size}x${size}" ] || fail "icon ${size}: $got"
done
for page in quillane quillane-batches; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l \
        "$UNPACKED/usr/share/man/man1/$page.1.gz" 2>&1 >"$WORK/$page.txt") ||
        fail "man could not show the manual page $page: $warnings"
    [ -z "$warnings" ] || fail "manual page $page: $warnings"
    grep -q "$VERSION" "$WORK/$page.txt" || fail "manual page $page has no version"
done

if [ "$(id -u)" -ne 0 ]; then
    echo "PASS: package contents (install checks skipped: not root)"
    exit 0
fi

echo "Installing $DEB"
INSTALLED=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=120 \
    "$DEB" >"$WORK/apt.log" 2>&1 || {
    cat "$WORK/apt.log"
    fail "apt-get install"
}
[ "$(command -v quillane)" = /usr/bin/quillane ] || fail "quillane is not /usr/bin/quillane"
[ "$(/usr/bin/quillane --version)" = "quillane $VERSION" ] || fail "quillane --version"
[ "$(/usr/bin/quillane-batches --version)" = "quillane-batches $VERSION" ] ||
    fail "quillane-batches --version"

# A fresh user: a home of its own, no XDG variables.
HOME_DIR="$WORK/home"
mkdir -p "$HOME_DIR"
export HOME="$HOME_DIR"
unset XDG_CONFIG_HOME XDG_DATA_HOME
INI="$HOME_DIR/.config/quillane/quillane.ini"
LOG="$HOME_DIR/.local/share/quillane/dispatchlog.txt"

[ "$(env -u DISPLAY /usr/bin/quillane --paths)" = "settings: $INI"$'\n'"log: $LOG" ] ||
    fail "--paths: $(/usr/bin/quillane --paths)"

# The installed quillane-batches on a fixture.
/usr/bin/quillane-batches "$FIXTURES/transactions.xls" --log "$FIXTURES/transactions-log.txt" \
    --batch-size 20 >"$WORK/batches.txt" || fail "quillane-batches failed"
cmp -s "$WORK/batches.txt" "$FIXTURES/transactions.expected.txt" || fail "quillane-batches output"

# The installed quillane on an X server: this one's, or one of our own.
if [ -z "${DISPLAY:-}" ]; then
    exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
    PIDS+=($!)
    read -r -t 10 n <&3 || fail "Xvfb did not start"
    export DISPLAY=":$n"
    openbox >/dev/null 2>&1 &
    PIDS+=($!)
    sleep 0.5
fi
unset QT_QPA_PLATFORM
# Sounds go nowhere, whether or not this computer has a sound card.
printf '<%s>\npcm.!default { type null }\n' /usr/share/alsa/alsa.conf >"$WORK/asound.conf"
export ALSA_CONFIG_PATH="$WORK/asound.conf"

# click PID TITLE X Y: a click into the client area of that program's window.
click() {
    local win
    win=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$1" --name "$2" | head -1)
    [ -n "$win" ] || fail "no window '$2'"
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool mousemove --window "$win" "$3" "$4" click 1
    echo "$win"
}

# First start: agree to the terms, confirm the Options dialog; this is what
# writes the settings file.
/usr/bin/quillane >"$WORK/quillane1.log" 2>&1 &
QUILLANE=$!
PIDS+=($QUILLANE)
click "$QUILLANE" '^User Agreement$' 150 299 >/dev/null # "I Agree"
MAIN=$(click "$QUILLANE" '^Quillane 2\.1' 621 570)      # "Options..."
click "$QUILLANE" '^Options$' 158 291 >/dev/null          # "Apply"
wait_for 10 test -f "$INI" || fail "no settings file at $INI"
grep -q '^User Agreement=accepted' "$INI" || fail "settings: $(cat "$INI")"
# Docks group the window with the desktop entry by its class.
xprop -id "$MAIN" WM_CLASS | grep -q '"quillane", "Quillane"' ||
    fail "window class: $(xprop -id "$MAIN" WM_CLASS)"
kill "$QUILLANE"
wait "$QUILLANE" 2>/dev/null || true

# Second start: type one name from the clipboard and close; this writes the log.
# A run types only into the window that has the keyboard when it starts: the
# stand-in chooser of the end-to-end tests takes it.
sed -i 's/^Search Delay=.*/Search Delay=1/; s/^Updates=.*/Updates=no/' "$INI"
RECEIVER="${1:-$ROOT/build-test}/quillane_receiver"
[ -x "$RECEIVER" ] || fail "no $RECEIVER (build the tests first)"
"$RECEIVER" "$WORK/receiver.log" &
PIDS+=($!)
wait_for 10 grep -q '^Ready' "$WORK/receiver.log" || fail "the stand-in chooser did not start"
RECEIVER_WIN=$(xdotool search --all --sync --onlyvisible --pid "${PIDS[-1]}" --name '^Receiver$' | head -1)
xdotool windowactivate --sync "$RECEIVER_WIN"
printf 'Ava Sample' | xclip -selection clipboard
PIDS+=($(pgrep -n xclip || true))
/usr/bin/quillane autorun autoclose >"$WORK/quillane2.log" 2>&1 &
QUILLANE=$!
PIDS+=($QUILLANE)
wait_for 60 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "quillane did not close by itself"
wait "$QUILLANE" || fail "quillane exited with an error: $(cat "$WORK/quillane2.log")"
[ "$(cat "$LOG")" = $'Ava Sample\r' ] || fail "log: $(od -c "$LOG" | head)"

# Nothing beside the installed program, nothing split.
for f in /usr/bin/quillane.ini /usr/bin/dispatchlog.txt; do
    [ ! -e "$f" ] || fail "$f was written"
done
ours() { find "$HOME_DIR" \( -iname '*quillane*' -o -name dispatchlog.txt \) -type f | LC_ALL=C sort; }
[ "$(ours)" = "$(printf '%s\n' "$INI" "$LOG" | LC_ALL=C sort)" ] || fail "files in the home: $(ours)"

# quillane-batches reads the same settings and log as quillane.
sed -i 's/^Batch Size=.*/Batch Size=7/' "$INI"
/usr/bin/quillane-batches "$FIXTURES/twenty.xls" >"$WORK/batches2.txt" ||
    fail "quillane-batches with the user's files"
grep -q '^1 previously sent invites found\.$' "$WORK/batches2.txt" ||
    fail "quillane-batches did not read the log: $(cat "$WORK/batches2.txt")"
grep -q ' batches of 7 names created\.$' "$WORK/batches2.txt" ||
    fail "quillane-batches did not read the settings: $(cat "$WORK/batches2.txt")"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=120 quillane \
    >"$WORK/apt.log" 2>&1 || {
    cat "$WORK/apt.log"
    fail "apt-get purge"
}
INSTALLED=no
[ ! -e /usr/bin/quillane ] || fail "/usr/bin/quillane is still there after removal"
echo "PASS: package"
