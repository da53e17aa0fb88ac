# What end-to-end tests need to know of the desktop they run on (sourced):
# QUILLANE_DESKTOP as tests/support/desktop-session.sh sets it, openbox on
# the display of scripts/test. Tiling desktops (TILING=1) do not minimize.
DESKTOP=${QUILLANE_DESKTOP:-openbox}
TILING=0
case "$DESKTOP" in i3 | sway) TILING=1 ;; esac

# focus_window WINDOW: gives an X window the keyboard focus, as a click would.
focus_window() {
    if [ "$DESKTOP" = sway ]; then
        # Sway only marks a window that asks to be active as urgent.
        swaymsg -q "[id=$1] focus"
        sleep 0.3
    else
        xdotool windowactivate --sync "$1"
    fi
}
# close_window WINDOW: closes it through the window manager.
close_window() {
    if [ "$DESKTOP" = sway ]; then
        swaymsg -q "[id=$1] kill"
    else
        wmctrl -i -c "$1"
    fi
}
