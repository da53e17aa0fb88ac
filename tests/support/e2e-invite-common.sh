# What the Linux and the Windows end-to-end runs share (sourced, not run):
# the scratch folder and fail (e2e-basics.sh), the settings and sound
# set-up, the names of each case, and every check made once the program has
# started. The caller sets CASE, then calls e2e_start; after starting the
# stand-in chooser (log $CHOOSER_LOG, window $CHOOSER_WIN), for "focus" a
# second one ($OTHER_LOG, window $OTHER_WIN) and the program ($QUILLANE,
# output in $WORK/stderr.txt), it calls e2e_check.
#   CASE: current | old | cancel | focus | close | nohandover | desktop
#     cancel: the minimized program is restored through the window manager
#             during a run: the run stops, no further keys; on a tiling
#             desktop the user clicks back into the program before typing
#             starts: nothing is typed
#     focus: another window is activated during a run: no window gets another key
#     close: the minimized main window is closed through the window manager
#            during a run
#     logfull: the log reaches a file-size limit with the second name (the
#              caller starts the program under "ulimit -f"; Linux only)
#     nohandover (tiling desktops): nobody clicks into the chooser: nothing
#            is typed, the program stays and says why
#     desktop: the only other window is of the desktop's own type, and it
#            gets the focus after the minimize (under Wine: there is no other
#            window, the caller leaves CHOOSER_WIN empty): no key is typed,
#            nothing is logged, and the items come back on standard output
# The stand-in chooser searches the avatars of $AVATARS as the viewer does:
# each name has a look-alike whose user name sorts first, so only the user
# name typed picks the avatar named.
# On a tiling desktop (QUILLANE_DESKTOP i3 or sway, see desktop-session.sh)
# the program is not minimized: the test plays the user, who clicks into the
# chooser after Start. With QUILLANE_SCREENSHOTS set to a folder, the screen
# is saved there while the program waits for that click.

. "$(dirname "${BASH_SOURCE[0]}")/e2e-basics.sh"
CHOOSER_LOG="$WORK/chooser.log"
OTHER_LOG="$WORK/other.log"
e2e_dump() {
    echo "--- chooser log"; cat "$CHOOSER_LOG" 2>/dev/null || true
    echo "--- dispatchlog.txt"; od -c "$WORK/dispatchlog.txt" 2>/dev/null || true
    echo "--- the program's output"; cat "$WORK/stderr.txt" 2>/dev/null || true
    [ -s "$WORK/stdout.txt" ] && { echo "--- its standard output"; od -c "$WORK/stdout.txt"; }
    return 0
}

screenshot() {
    [ -n "${QUILLANE_SCREENSHOTS:-}" ] || return 0
    import -window root "$QUILLANE_SCREENSHOTS/$DESKTOP-$CASE-$1.png" 2>/dev/null || true
}
# On a tiling desktop: waits until the program shows that it waits for the
# user, then clicks into the chooser as the user would.
hand_over() {
    [ "$TILING" = 1 ] || return 0
    wait_for 20 has_main_window || fail "no main window"
    sleep 3 # the run's start, the second a desktop has to minimize, the notice
    screenshot waiting
    focus_window "$CHOOSER_WIN"
}

# Writes the settings beside the program (in $WORK), the chooser's avatars
# and an ALSA set-up that sends sounds to a file, so the checks can tell
# whether one was played; sets NAMES, the text the clipboard holds for the
# run, as copied from the chat history (single words are skipped), and GIVEN
# and TYPED, the names as given (and logged) and as the chooser gets them.
AVATARS="$WORK/avatars.txt"
e2e_start() {
    local old=no delay=1
    [ "$CASE" = old ] && old=yes
    [ "$CASE" = cancel ] && delay=5
    [ "$CASE" = focus ] && delay=3
    [ "$CASE" = close ] && delay=5
    [ "$CASE" = sigterm ] && delay=5
    # Long enough for the second program to start during the run.
    [ "$CASE" = twicelate ] && delay=5
    printf '[Main]\r\nUpdates=no\r\n[Macro]\r\nSearch Delay=%s\r\nPlay Sound=yes\r\nSound Name=Ding\r\nOld Viewer=%s\r\n' \
        "$delay" "$old" > "$WORK/quillane.ini"
    printf '<%s>\npcm.!default { type file slave.pcm "null" file "%s" format "raw" }\n' \
        /usr/share/alsa/alsa.conf "$WORK/sound.raw" > "$WORK/asound.conf"
    # User name, display name. The look-alikes sort before the avatar and
    # match its name as typed by hand ("Ava Sample" finds "aardvark77").
    printf '%s\n' 'ava.sample Ava Sample' 'aardvark77 Ava Sample Fan' 'ava.samples Ava Samples' \
        'ben.example Ben Example' 'aaron.bee Ben Example' \
        'cid.third Cid Third' 'abc.def Cid Third Fan' \
        'benexample42 benexample42' 'ab.cd benexample42 Fan' > "$AVATARS"
    if [ "$CASE" = cancel ] || [ "$CASE" = close ] || [ "$CASE" = nohandover ] ||
        [ "$CASE" = desktop ]; then
        NAMES='Ava Sample, Ben Example'
        GIVEN=("Ava Sample" "Ben Example")
    elif [ "$CASE" = focus ] || [ "$CASE" = logfull ]; then
        NAMES='Ava Sample, Ben Example, Cid Third'
        GIVEN=("Ava Sample" "Ben Example" "Cid Third")
    elif [ "$CASE" = old ]; then
        NAMES=$'Ava Sample, Single\nBen Example'
        GIVEN=("Ava Sample" "Ben Example")
    else
        # Whole lines of the chat history, a newer account's name among them.
        NAMES=$'[12:34] Tarnwick: Ava Sample, Single\n[2026/12/01 12:35] Tarnwick: benexample42 Resident'
        GIVEN=("Ava Sample" "benexample42 Resident")
    fi
    TYPED=()
    for name in "${GIVEN[@]}"; do
        if [ "$CASE" = old ]; then TYPED+=("$name"); else TYPED+=("$(user_name "$name")"); fi
    done
}
# The user name of an avatar name: "Ava Sample" -> "ava.sample",
# "benexample42 Resident" -> "benexample42".
user_name() {
    local name=${1% Resident}
    name=${name,,}
    printf '%s' "${name// /.}"
}

# The program's minimized main window, found by process and title.
main_window() {
    xdotool search --all --pid "$QUILLANE" --name 'Quillane 2\.1 - Macro by Orrinwell$' | head -1
}
has_main_window() { [ -n "$(main_window 2>/dev/null)" ]; }

e2e_check() {
    case "$CASE" in
    nohandover) check_nohandover ;;
    desktop) check_desktop ;;
    cancel) if [ "$TILING" = 1 ]; then check_taken_back; else check_cancel; fi ;;
    *)
        hand_over
        case "$CASE" in
        focus) check_focus ;;
        logfull) check_logfull ;;
        close) check_close ;;
        *) check_completed ;;
        esac
        ;;
    esac
    echo "PASS: $CASE"
}

check_focus() {
    # The user clicks into another window during the second name's search.
    wait_for 30 grep -q "^Search: ${TYPED[1]}\$" "$CHOOSER_LOG" || fail "no second search"
    sleep 1
    focus_window "$OTHER_WIN"
    local seen
    seen=$(wc -l < "$CHOOSER_LOG")
    sleep 5 # past the search delay: the pick keys must not come, anywhere
    [ "$(wc -l < "$CHOOSER_LOG")" = "$seen" ] || fail "the first window got keys after the focus moved"
    grep -v -q '^Ready$' "$OTHER_LOG" && {
        echo "--- other window"; cat "$OTHER_LOG"; fail "the other window got keys"; }
    grep -q "${TYPED[2]}" "$CHOOSER_LOG" && fail "the run went on to the next name"
    printf 'Ava Sample\r\n' | cmp -s - "$WORK/dispatchlog.txt" || fail "the log holds more than the picked name"
    kill -0 "$QUILLANE" 2>/dev/null || fail "the program should stay to tell the user"
    [ ! -s "$WORK/sound.raw" ] || fail "a stopped run played a sound"
    # OK on the box, as the user would: the autoclose run then ends, not 0.
    ok_and_exit_status 3
    grep -q '2 of 3 items were not typed' "$WORK/stderr.txt" || fail "the untyped names were not reported"
}

# The user presses OK on the program's box; it must then end by itself with
# status $1.
ok_and_exit_status() {
    local box status=0
    wait_for 10 has_message_box || fail "no message box"
    box=$(message_box)
    focus_window "$box"
    xdotool key Return
    wait_for 10 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "the program did not close after OK"
    wait "$QUILLANE" || status=$?
    [ "$status" = "$1" ] || fail "exit status $status, not $1"
}

# The user clicks OK on a box that does not take the keyboard (one that must
# leave it with the chooser); the program must then end with status $1.
click_ok_and_exit_status() {
    local box status=0 width height
    wait_for 10 has_message_box || fail "no message box"
    box=$(message_box)
    eval "$(xdotool getwindowgeometry --shell "$box")"
    screenshot box
    # The box's only button: at its bottom, on the right.
    xdotool mousemove --window "$box" $((WIDTH - 60)) $((HEIGHT - 25)) click 1
    wait_for 10 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "the program did not close after OK"
    wait "$QUILLANE" || status=$?
    [ "$status" = "$1" ] || fail "exit status $status, not $1"
}

# Whole lines of older names, 2036 bytes: "Ava Sample" then fills the log to
# a limit of 2048 bytes exactly, and "Ben Example" no longer fits.
LOG_PREFILL_BYTES=2036
write_prefilled_log() {
    { for _ in $(seq 203); do printf 'Old Name\r\n'; done; printf 'Ab C\r\n'; } > "$WORK/dispatchlog.txt"
}
check_logfull() {
    wait_for 40 grep -q "^Picked: ${TYPED[1]}\$" "$CHOOSER_LOG" 2>/dev/null ||
        fail "the second name was not picked"
    sleep 3 # the walk back and the next name would have come by now
    sed -n "/^Picked: ${TYPED[1]}\$/,\$p" "$CHOOSER_LOG" | grep -q -v "^Picked: ${TYPED[1]}\$" &&
        fail "keys were sent after the failed log line"
    grep -q "${TYPED[2]}" "$CHOOSER_LOG" && fail "the run went on to the next name"
    { head -c "$LOG_PREFILL_BYTES" "$WORK/dispatchlog.txt"; printf 'Ava Sample\r\n'; } |
        cmp -s - "$WORK/dispatchlog.txt" || fail "the log does not end with Ava Sample's whole line"
    [ "$(stat -c %s "$WORK/dispatchlog.txt")" = 2048 ] || fail "a cut-off line stayed in the log"
    kill -0 "$QUILLANE" 2>/dev/null || fail "the program should stay to tell the user"
    [ ! -s "$WORK/sound.raw" ] || fail "a stopped run played a sound"
    # The box over the restored window tells the user; OK closes it, then the
    # autoclose run closes the program with its own status and the same on
    # standard error.
    local status=0
    xdotool key --clearmodifiers Return
    wait_for 10 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "the program did not close after OK"
    wait "$QUILLANE" || status=$?
    [ "$status" = 4 ] || fail "exit status $status, not 4"
    grep -q 'typed but missing from the log: "Ben Example"' "$WORK/stderr.txt" ||
        fail "the unlogged name was not reported"
    grep -q 'File too large' "$WORK/stderr.txt" || fail "the reason was not given"
}

# The program ended ($1) during the first name's search: past the search
# delay, no key after the search reached the chooser, and nothing was logged.
check_nothing_after_search() {
    sleep 5
    sed -n "/^Search: ${TYPED[0]}\$/,\$p" "$CHOOSER_LOG" | grep -q -v "^Search: ${TYPED[0]}\$" &&
        fail "keys reached the chooser after $1"
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "an interrupted name was logged"
}

check_close() {
    # Close the minimized main window through the window manager during the
    # first name's search wait.
    wait_for 30 grep -q "^Search: ${TYPED[0]}\$" "$CHOOSER_LOG" || fail "no search"
    sleep 1
    local window status=0
    window=$(main_window)
    [ -n "$window" ] || fail "no main window"
    close_window "$window"
    wait_for 5 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "the program did not exit after the close"
    wait "$QUILLANE" || status=$?
    check_nothing_after_search "the close"
    [ "$status" != 0 ] || fail "an autoclose run that left names must not exit with 0"
    grep -q '2 of 2 items were not typed' "$WORK/stderr.txt" || fail "the untyped names were not reported"
}

check_cancel() {
    # Restore the program during the first name's search wait, as a user
    # does from the taskbar.
    wait_for 30 grep -q "^Search: ${TYPED[0]}\$" "$CHOOSER_LOG" || fail "no search"
    sleep 1
    local window
    window=$(main_window)
    [ -n "$window" ] || fail "no main window"
    xdotool windowactivate "$window"
    sleep 6 # past the end of the search delay: the pick keys must not come
    kill -0 "$QUILLANE" 2>/dev/null || fail "a cancelled run must not close the program"
    sed -n "/^Search: ${TYPED[0]}\$/,\$p" "$CHOOSER_LOG" | grep -q '^Tab$' &&
        fail "pick keys were sent after the cancel"
    grep -q "${TYPED[1]}" "$CHOOSER_LOG" && fail "the run went on to the next name"
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "an interrupted name was logged"
    [ ! -s "$WORK/sound.raw" ] || fail "a cancelled run played a sound"
}

# Nothing reached the chooser, nothing was logged or played, the program
# stays and told the user why (the box, and for "autoclose" the count).
# message_box: the program's information or question box, once it is shown
# (BOX_TITLE '^Quillane$' for the error box, a title Wine also gives to
# windows of its own).
message_box() {
    xdotool search --all --onlyvisible --pid "${QUILLANE_PID:-$QUILLANE}" --name "${BOX_TITLE:-^(Information|Confirm)\$}" 2>/dev/null | head -1
}
has_message_box() { [ -n "$(message_box)" ]; }
check_nothing_typed() {
    local box
    box=$(message_box)
    [ -n "$box" ] || fail "no message box says why"
    screenshot told
    kill -0 "$QUILLANE" 2>/dev/null || fail "the program should stay to tell the user"
    grep -q -v '^Ready$' "$CHOOSER_LOG" && fail "keys reached the chooser"
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "a name was logged"
    [ ! -s "$WORK/sound.raw" ] || fail "a run that typed nothing played a sound"
    # The user reads the box and presses Enter: the autoclose run ends, not 0,
    # and reports its end.
    ok_and_exit_status 3
    grep -q '2 of 2 items were not typed' "$WORK/stderr.txt" ||
        fail "the untyped names were not reported"
}

check_taken_back() {
    # The user clicks into the chooser, then back into the program before
    # the two seconds are over.
    hand_over
    sleep 1
    local window
    window=$(main_window)
    [ -n "$window" ] || fail "no main window"
    focus_window "$window"
    wait_for 10 has_message_box || fail "the run did not end"
    sleep 3 # past the time the typing would have started
    check_nothing_typed
}

check_nohandover() {
    wait_for 20 has_main_window || fail "no main window"
    sleep 3
    screenshot waiting
    # The 30 seconds' wait, and a little more.
    wait_for 40 has_message_box || fail "the wait did not end"
    check_nothing_typed
}

check_completed() {
    wait_for 60 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "the program did not close by itself"
    wait "$QUILLANE" || fail "the program exited with an error"
    # What the chooser saw for each name, in order.
    local pick back expected="" actual
    if [ "$CASE" = old ]; then
        pick='Return'; back=2
    else
        pick=$'Tab\nReturn'; back=3
    fi
    # The chooser picks the avatar named, not the look-alike that sorts first.
    for name in "${TYPED[@]}"; do
        expected+=$'Ctrl\nCtrl+V\nReturn\nSearch: '"$name"$'\n'"$pick"$'\nPicked: '"$name"$'\n'
        for _ in $(seq "$back"); do expected+=$'Shift\nShift+Backtab\n'; done
    done
    # A key held before the run (HELD_BEFORE) reached the chooser before it.
    # (Nothing at all is a difference like any other, reported below.)
    actual=$(grep -v -E '^Ready$' "$CHOOSER_LOG" | if [ -n "${HELD_BEFORE:-}" ]; then sed -n '/^Ctrl$/,$p'; else cat; fi) || true
    [ "$actual" = "${expected%$'\n'}" ] || {
        echo "--- expected"; printf '%s\n' "$expected"; fail "unexpected keys"; }
    grep -q 'Single' "$CHOOSER_LOG" && fail "a single word was typed"
    # The log holds the names as given, each line ended with CR LF on both systems.
    printf '%s\r\n' "${GIVEN[@]}" | cmp -s - "$WORK/dispatchlog.txt" || fail "log content"
    [ -s "$WORK/sound.raw" ] || fail "no completion sound"
}

check_desktop() {
    # The desktop's window takes the keyboard once the program is minimized.
    if [ -n "$CHOOSER_WIN" ]; then
        wait_for 20 has_main_window || fail "no main window"
        wait_for 10 bash -c "xprop -id $(main_window) _NET_WM_STATE | grep -q HIDDEN" ||
            fail "the program did not minimize"
        xdotool windowfocus --sync "$CHOOSER_WIN"
    fi
    wait_for 10 has_message_box || fail "no message box says why"
    screenshot told
    sleep 2 # the keys would have come by now
    grep -q -v '^Ready$' "$CHOOSER_LOG" && fail "keys reached the desktop's window"
    [ ! -s "$WORK/dispatchlog.txt" ] || fail "a name was logged"
    [ ! -s "$WORK/sound.raw" ] || fail "a run that typed nothing played a sound"
    local status=0
    focus_window "$(message_box)"
    xdotool key Return
    wait_for 10 bash -c "! kill -0 $QUILLANE 2>/dev/null" || fail "the program did not close after OK"
    wait "$QUILLANE" || status=$?
    [ "$status" = 3 ] || fail "exit status $status, not 3"
    # Lines end in CR LF on Windows.
    printf '%s\n' "${GIVEN[@]}" | cmp -s - <(tr -d '\r' < "$WORK/stdout.txt") ||
        fail "the items are not on standard output"
}
