// A small clipboard manager for the end-to-end tests, as desktops run one: it
// owns CLIPBOARD_MANAGER, and when a program that owns the clipboard asks it
// to keep it (SAVE_TARGETS, as a toolkit does at exit), it fetches the
// clipboard's text, owns CLIPBOARD itself from then on and serves that text.
//
//   quillane_clipboard_keeper LOGFILE
//
// Appends to LOGFILE "Ready" once it owns CLIPBOARD_MANAGER, and "Saved N
// bytes" after each save.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/x11property.h"

namespace {

Display* Dpy = nullptr;
Window Own = 0;
Atom Clipboard, Manager, SaveTargets, Targets, Utf8, Text, Incoming;

// The next SelectionNotify for our window, up to `ms`; false without one.
bool WaitForNotify(XSelectionEvent& notify, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(Dpy) > 0) {
            XEvent event;
            XNextEvent(Dpy, &event);
            if (event.type == SelectionNotify && event.xselection.requestor == Own) {
                notify = event.xselection;
                return true;
            }
        }
        pollfd fd = {ConnectionNumber(Dpy), POLLIN, 0};
        poll(&fd, 1, 10);
    }
    return false;
}

// The clipboard's text as its owner gives it now.
bool FetchClipboard(std::string& text) {
    XConvertSelection(Dpy, Clipboard, Utf8, Incoming, Own, CurrentTime);
    XFlush(Dpy);
    XSelectionEvent notify = {};
    if (!WaitForNotify(notify, 3000) || notify.property == 0)
        return false;
    const TX11Property incoming(Dpy, Own, Incoming, 1 << 20, AnyPropertyType, true);
    if (!incoming.Holds(8))
        return false;
    text = incoming.Text();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillane_clipboard_keeper LOGFILE\n");
        return 2;
    }
    Dpy = XOpenDisplay(nullptr);
    if (!Dpy) {
        std::fprintf(stderr, "quillane_clipboard_keeper: no X display\n");
        return 1;
    }
    std::FILE* log = std::fopen(argv[1], "a");
    if (!log)
        return 1;
    Own = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 1, 1, 0, 0, 0);
    Clipboard = XInternAtom(Dpy, "CLIPBOARD", False);
    Manager = XInternAtom(Dpy, "CLIPBOARD_MANAGER", False);
    SaveTargets = XInternAtom(Dpy, "SAVE_TARGETS", False);
    Targets = XInternAtom(Dpy, "TARGETS", False);
    Utf8 = XInternAtom(Dpy, "UTF8_STRING", False);
    Text = XInternAtom(Dpy, "TEXT", False);
    Incoming = XInternAtom(Dpy, "QUILLANE_KEEPER", False);
    XSetSelectionOwner(Dpy, Manager, Own, CurrentTime);
    if (XGetSelectionOwner(Dpy, Manager) != Own) {
        std::fprintf(stderr, "quillane_clipboard_keeper: another manager runs\n");
        return 1;
    }
    std::fputs("Ready\n", log);
    std::fflush(log);

    std::string kept;
    bool keeping = false;
    for (;;) {
        XEvent event;
        XNextEvent(Dpy, &event);
        if (event.type == SelectionClear && event.xselectionclear.selection == Clipboard) {
            keeping = false;
            continue;
        }
        if (event.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XSelectionEvent reply = {};
        reply.type = SelectionNotify;
        reply.display = Dpy;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = 0; // refused, unless served below
        const Atom property = request.property ? request.property : request.target;
        if (request.selection == Manager && request.target == SaveTargets) {
            std::string text;
            if (FetchClipboard(text)) {
                kept = text;
                keeping = true;
                XSetSelectionOwner(Dpy, Clipboard, Own, CurrentTime);
                reply.property = property;
                std::fprintf(log, "Saved %zu bytes\n", kept.size());
                std::fflush(log);
            }
        } else if (request.selection == Clipboard && keeping) {
            if (request.target == Targets) {
                const Atom offered[] = {Targets, Utf8, XA_STRING, Text};
                XChangeProperty(Dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 4);
                reply.property = property;
            } else if (request.target == Utf8 || request.target == XA_STRING ||
                       request.target == Text) {
                XChangeProperty(Dpy, request.requestor, property,
                                request.target == Utf8 ? Utf8 : XA_STRING, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(kept.data()),
                                static_cast<int>(kept.size()));
                reply.property = property;
            }
        }
        XSendEvent(Dpy, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(Dpy);
    }
}
