/* Holds a key down on one of the X server's keyboards other than XTEST's,
 * as a person holding it would, for the end-to-end tests:
 *   holdkey KEYSYM SECONDS     e.g. holdkey Shift_L 4
 * Prints "held" once the key is down; lets go after SECONDS, or at once on
 * SIGTERM or SIGINT. Exits 77 when the server has no such keyboard. */
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t stop = 0;
static void on_signal(int sig) {
    (void)sig;
    stop = 1;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: holdkey KEYSYM SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "holdkey: no X display\n");
        return 1;
    }
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
    if (code == 0) {
        fprintf(stderr, "holdkey: no key types %s\n", argv[1]);
        return 1;
    }
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    XDevice* keyboard = NULL;
    for (int i = 0; i < count && !keyboard; ++i)
        if (devices[i].use == XISlaveKeyboard && !strstr(devices[i].name, "XTEST"))
            keyboard = XOpenDevice(display, (XID)devices[i].deviceid);
    XIFreeDeviceInfo(devices);
    if (!keyboard) {
        fprintf(stderr, "holdkey: the X server has no keyboard but XTEST's\n");
        return 77;
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);

    XTestFakeDeviceKeyEvent(display, keyboard, code, True, NULL, 0, CurrentTime);
    XSync(display, False);
    printf("held\n");
    fflush(stdout);
    const long tenths = atol(argv[2]) * 10;
    for (long i = 0; i < tenths && !stop; ++i) {
        struct timespec tenth = {0, 100000000L};
        nanosleep(&tenth, NULL);
    }
    XTestFakeDeviceKeyEvent(display, keyboard, code, False, NULL, 0, CurrentTime);
    XSync(display, False);
    XCloseDevice(display, keyboard);
    XCloseDisplay(display);
    return 0;
}
