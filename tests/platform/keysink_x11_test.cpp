// The XTest key sink against a real X server: a small Xlib window of the
// test's own takes the focus and records the key events it receives. Some
// tests switch the server's keyboard layout and put it back afterwards; they
// run one at a time (see CMakeLists.txt).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "macro/keyboardoutput.h"
#include "platform/keysinks.h"

// Last: Xlib's None, Bool and Status macros would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Every key of the text went out, and every character was one it can type.
bool Typed(const TTypedText& typed) {
    return typed.Keys.Ok() && typed.AllTypable;
}

using Clock = std::chrono::steady_clock;

struct TReceivedKey {
    KeySym Sym;       // as the server's keyboard map and the state give it
    unsigned State;   // modifier state before the event, without the group
    int Group;        // the keyboard group the event was typed in
    std::string Text; // what the key types, empty for modifiers
};

// The keysym a key event stands for: keycode, modifiers and group of the
// event, looked up in the map the server has now (as a toolkit does when it
// has reloaded the map after a change), not in a cache of this connection.
KeySym ServerKeysym(Display* display, const XKeyEvent& event) {
    XkbDescPtr map = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!map)
        return NoSymbol;
    unsigned consumed = 0;
    KeySym sym = NoSymbol;
    XkbTranslateKeyCode(map, event.keycode, event.state, &consumed, &sym);
    XkbFreeKeyboard(map, 0, True);
    return sym;
}

// Every keycode's symbols in the server's core map, to see that a sink left
// the map as it found it.
std::vector<KeySym> CoreKeyboardMap(Display* display) {
    int minCode = 0, maxCode = 0, width = 0;
    XDisplayKeycodes(display, &minCode, &maxCode);
    KeySym* syms = XGetKeyboardMapping(display, minCode, maxCode - minCode + 1, &width);
    std::vector<KeySym> all(syms, syms + (maxCode - minCode + 1) * width);
    XFree(syms);
    return all;
}

// Puts the server's keyboard layout (rules, model, layout, variant, options)
// and group back as they were, however a test ends: the tests share one
// X server.
class TLayoutRestorer {
public:
    explicit TLayoutRestorer(Display* display) : Dpy(display) {
        const Atom names = XInternAtom(Dpy, "_XKB_RULES_NAMES", True);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (names == None ||
            XGetWindowProperty(Dpy, DefaultRootWindow(Dpy), names, 0, 1024, False, XA_STRING, &type,
                               &format, &count, &remaining, &data) != Success ||
            !data)
            return;
        const std::string all(reinterpret_cast<char*>(data), count);
        XFree(data);
        // rules, model, layout, variant, options, each ended by a NUL
        size_t start = 0;
        for (int field = 0; field < 5 && start <= all.size(); ++field) {
            const size_t end = std::min(all.find('\0', start), all.size());
            Fields.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        while (Fields.size() < 5)
            Fields.push_back("");
    }
    ~TLayoutRestorer() {
        if (Known())
            Run("setxkbmap -rules '" + Fields[0] + "' -model '" + Fields[1] + "' -layout '" +
                Fields[2] + "' -variant '" + Fields[3] + "' -option '' -option '" + Fields[4] +
                "'");
        XkbLockGroup(Dpy, XkbUseCoreKbd, 0);
        XSync(Dpy, False);
    }
    bool Known() const { return !Fields.empty() && !Fields[0].empty(); }

    // Switches the server to `layouts` ("us,ru") with group `group` (0 is
    // the first) locked; false when that did not take.
    bool Use(const std::string& layouts, int group) {
        if (!Run("setxkbmap -layout '" + layouts + "' -variant '' -option ''"))
            return false;
        XkbLockGroup(Dpy, XkbUseCoreKbd, group);
        XSync(Dpy, False);
        XkbStateRec state = {};
        return XkbGetState(Dpy, XkbUseCoreKbd, &state) == Success && state.group == group;
    }

private:
    Display* Dpy;
    std::vector<std::string> Fields;

    static bool Run(const std::string& command) {
        return std::system((command + " 2>&1").c_str()) == 0;
    }
};

// Restores DISPLAY however a test leaves it.
class TDisplayVariable {
public:
    TDisplayVariable() {
        const char* value = std::getenv("DISPLAY");
        Had = value != nullptr;
        if (Had)
            Saved = value;
    }
    ~TDisplayVariable() {
        if (Had)
            setenv("DISPLAY", Saved.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    bool Had;
    std::string Saved;
};

class X11KeySink : public ::testing::Test {
protected:
    Display* Dpy = nullptr;
    Window Win = 0;

    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "DISPLAY is not set; scripts/test runs this under Xvfb";
        Dpy = XOpenDisplay(nullptr);
        ASSERT_NE(Dpy, nullptr) << "cannot open the X display";
        Win = MakeWindow("key sink test", DefaultRootWindow(Dpy));
        ASSERT_NE(Win, 0u) << "the window was never mapped";
        ASSERT_TRUE(TakeFocus(Win)) << "the window did not get the keyboard focus";
    }

    // A mapped window that records its key events; 0 when it never showed.
    Window MakeWindow(const char* name, Window parent, bool overrideRedirect = false) {
        const int screen = DefaultScreen(Dpy);
        const Window window = XCreateSimpleWindow(Dpy, parent, 20, 20, 240, 120, 0,
                                                  BlackPixel(Dpy, screen), WhitePixel(Dpy, screen));
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = overrideRedirect ? True : False;
        XChangeWindowAttributes(Dpy, window, CWOverrideRedirect, &attributes);
        XSelectInput(Dpy, window,
                     KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                         ExposureMask);
        XStoreName(Dpy, window, name);
        XMapRaised(Dpy, window);
        // The window manager maps it, and may still be busy re-reading the
        // keyboard map after a test that changed it many times.
        XEvent event;
        if (!WaitFor(
                event,
                [window](const XEvent& e) {
                    return e.type == MapNotify && e.xmap.window == window;
                },
                30))
            return 0;
        return window;
    }

    void TearDown() override {
        if (Dpy) {
            // A window manager re-reads the keyboard map at each change; let it
            // catch up here rather than slow down the tests that follow.
            if (const Window last = MakeWindow("key sink test, settle", DefaultRootWindow(Dpy)))
                XDestroyWindow(Dpy, last);
            if (Win)
                XDestroyWindow(Dpy, Win);
            XCloseDisplay(Dpy);
        }
    }

    // The next event that `match` accepts, other events dropped; false after
    // `seconds` without one.
    template <typename Match> bool WaitFor(XEvent& event, Match match, int seconds = 2) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            while (XPending(Dpy) > 0) {
                XNextEvent(Dpy, &event);
                if (match(event))
                    return true;
            }
            pollfd fd = {ConnectionNumber(Dpy), POLLIN, 0};
            poll(&fd, 1, 10);
        }
        return false;
    }

    // The window manager may still be busy with the new window, so ask until
    // the server confirms.
    bool TakeFocus(Window window) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            XSetInputFocus(Dpy, window, RevertToParent, CurrentTime);
            XSync(Dpy, False);
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(Dpy, &focus, &revert);
            if (focus == window)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Key presses up to the first Return, and the number of key releases.
    std::vector<TReceivedKey> ReceiveUntilReturn(int& releases) {
        std::vector<TReceivedKey> keys;
        releases = 0;
        XEvent event;
        while (WaitFor(
            event, [](const XEvent& e) { return e.type == KeyPress || e.type == KeyRelease; })) {
            if (event.type == KeyRelease) {
                ++releases;
                if (!keys.empty() && keys.back().Sym == XK_Return)
                    break;
                continue;
            }
            char buffer[16];
            KeySym cachedSym = NoSymbol;
            const int length =
                XLookupString(&event.xkey, buffer, sizeof buffer, &cachedSym, nullptr);
            keys.push_back({ServerKeysym(Dpy, event.xkey), event.xkey.state & 0xff,
                            XkbGroupForCoreState(event.xkey.state),
                            std::string(buffer, length > 0 ? length : 0)});
        }
        return keys;
    }

    bool AnyKeyDown() {
        char keys[32];
        XQueryKeymap(Dpy, keys);
        for (char byte : keys) {
            if (byte != 0)
                return true;
        }
        return false;
    }
};

TEST_F(X11KeySink, TypedTextArrivesWithTheRightKeysymsAndShiftState) {
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    EXPECT_EQ(error, "");
    TKeyboard keyboard(sink.get(), SystemKeyClock(), NoEventPump());

    EXPECT_TRUE(Typed(keyboard.TypeText("Ab1!", 0)));
    EXPECT_TRUE(keyboard.TapEnter());

    int releases = 0;
    const std::vector<TReceivedKey> keys = ReceiveUntilReturn(releases);
    const struct {
        KeySym Sym;
        bool Shifted;
    } expected[] = {
        {XK_Shift_L, false}, {XK_A, true},      {XK_b, false},      {XK_1, false},
        {XK_Shift_L, false}, {XK_exclam, true}, {XK_Return, false},
    };
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(XKeysymToString(keys[i].Sym), XKeysymToString(expected[i].Sym));
        EXPECT_EQ((keys[i].State & ShiftMask) != 0, expected[i].Shifted);
        EXPECT_EQ(keys[i].State & ~ShiftMask, 0u) << "a modifier or lock key was active";
    }
    EXPECT_EQ(releases, static_cast<int>(keys.size()));
    EXPECT_FALSE(AnyKeyDown());
}

TEST_F(X11KeySink, EveryPrintableCharacterTypesItselfOnUnitedStatesAndGermanMaps) {
    TLayoutRestorer layout(Dpy);
    if (!layout.Known())
        GTEST_SKIP() << "the X server does not name its keyboard layout";
    std::string printable;
    for (char c = 32; c <= 126; ++c)
        printable += c;

    // On a German map many signs sit elsewhere ("#" is not Shift+3, ";" is
    // Shift+comma, "^" is a dead key): those go through spare keycodes.
    for (const char* layouts : {"us", "de"}) {
        SCOPED_TRACE(layouts);
        ASSERT_TRUE(layout.Use(layouts, 0));
        std::string error;
        std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
        ASSERT_NE(sink, nullptr) << error;
        TKeyboard keyboard(sink.get(), SystemKeyClock(), NoEventPump());
        EXPECT_TRUE(Typed(keyboard.TypeText(printable + "\r", 0)));

        int releases = 0;
        std::string received;
        for (const TReceivedKey& key : ReceiveUntilReturn(releases)) {
            // Latin-1 keysyms are their character codes.
            if (key.Sym >= 32 && key.Sym <= 126)
                received += static_cast<char>(key.Sym);
            else if (key.Sym == XK_Return)
                received += '\r';
        }
        EXPECT_EQ(received, printable + "\r");
        sink.reset();
        EXPECT_FALSE(AnyKeyDown());
    }
}

TEST_F(X11KeySink, KeysStillDownAreReleasedWhenTheSinkGoes) {
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    EXPECT_TRUE(sink->SendKey(vkControl, true));
    EXPECT_TRUE(sink->SendKey(vkShift, true));
    XSync(Dpy, False);
    EXPECT_TRUE(AnyKeyDown());

    sink.reset();
    XSync(Dpy, False);
    EXPECT_FALSE(AnyKeyDown()) << "a modifier stayed down for the whole desktop";
}

// A keyboard of the server other than XTEST's, whose key events stand for a
// person's; null when there is none.
XDevice* OpenPhysicalKeyboard(Display* display) {
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    XDevice* device = nullptr;
    for (int i = 0; i < count && !device; ++i)
        if (devices[i].use == XISlaveKeyboard && !std::strstr(devices[i].name, "XTEST"))
            device = XOpenDevice(display, static_cast<XID>(devices[i].deviceid));
    XIFreeDeviceInfo(devices);
    return device;
}

// Shift left down through XTest by a run that has gone is released by the
// next sink; Ctrl held on a keyboard is reported, never released by it.
TEST_F(X11KeySink, AStrayModifierIsReleasedAndAHeldOneReported) {
    using Names = std::vector<std::string>;
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    EXPECT_EQ(sink->HeldModifiers(), Names{});
    const KeyCode shift = XKeysymToKeycode(Dpy, XK_Shift_L);
    const KeyCode ctrl = XKeysymToKeycode(Dpy, XK_Control_L);
    {
        Display* dead = XOpenDisplay(nullptr);
        ASSERT_NE(dead, nullptr);
        XTestFakeKeyEvent(dead, shift, True, CurrentTime);
        XCloseDisplay(dead);
    }
    XSync(Dpy, False);
    EXPECT_EQ(sink->HeldModifiers(), Names{"Shift"});
    EXPECT_EQ(sink->ReleaseStrayModifiers(), Names{"Shift"});
    XSync(Dpy, False);
    EXPECT_EQ(sink->HeldModifiers(), Names{});
    EXPECT_FALSE(AnyKeyDown());

    XDevice* keyboard = OpenPhysicalKeyboard(Dpy);
    if (!keyboard)
        GTEST_SKIP() << "the X server has no keyboard but XTEST's";
    XTestFakeDeviceKeyEvent(Dpy, keyboard, ctrl, True, nullptr, 0, CurrentTime);
    XSync(Dpy, False);
    const Names held = sink->HeldModifiers();
    const Names released = sink->ReleaseStrayModifiers();
    const Names stillHeld = sink->HeldModifiers();
    XTestFakeDeviceKeyEvent(Dpy, keyboard, ctrl, False, nullptr, 0, CurrentTime);
    XCloseDevice(Dpy, keyboard);
    XSync(Dpy, False);
    EXPECT_EQ(held, Names{"Ctrl"});
    EXPECT_EQ(released, Names{});
    EXPECT_EQ(stillHeld, Names{"Ctrl"});
    EXPECT_EQ(sink->HeldModifiers(), Names{});
}

TEST_F(X11KeySink, FocusedWindowIsTheTopLevelWindowWithTheFocusAndFollowsIt) {
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    // The window manager reacts to focus changes it did not make and may move
    // the focus again at any moment (to a fallback, to another window), so
    // each case counts when one of a few tries sees the expected answer while
    // the focus is where the test put it.
    auto answers = [&](Window focus, TWindowId expected) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (focus == None) {
                XSetInputFocus(Dpy, None, RevertToNone, CurrentTime);
                XSync(Dpy, False);
            } else if (!TakeFocus(focus)) {
                continue;
            }
            if (sink->FocusedWindow() == expected)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(answers(Win, Win));

    const Window other = MakeWindow("key sink test, other", DefaultRootWindow(Dpy));
    ASSERT_NE(other, 0u);
    EXPECT_TRUE(answers(other, other));

    // A child window with the focus (a toolkit's focus proxy) stands for its
    // top-level window.
    const Window child = MakeWindow("key sink test, child", Win);
    ASSERT_NE(child, 0u);
    EXPECT_TRUE(answers(child, Win));

    // So does the window manager's frame around it, where there is one.
    Window root = 0, frame = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(Dpy, Win, &root, &frame, &children, &count));
    if (children)
        XFree(children);
    if (frame != root) {
        EXPECT_TRUE(answers(frame, Win));
    }

    // No focus at all is 0.
    EXPECT_TRUE(answers(None, 0u));
}

// The desktop's windows and our own say what they are in their properties.
TEST_F(X11KeySink, KindOfTellsTheDesktopsAndOurOwnWindowsFromPrograms) {
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    const struct {
        const char* type; // _NET_WM_WINDOW_TYPE_..., or nullptr for none
        long pid;         // _NET_WM_PID, 0 for none
        const char* machine;
        TWindowKind kind;
    } cases[] = {
        {"_NET_WM_WINDOW_TYPE_DESKTOP", 0, nullptr, TWindowKind::Shell},
        {"_NET_WM_WINDOW_TYPE_DOCK", 0, nullptr, TWindowKind::Shell},
        {"_NET_WM_WINDOW_TYPE_NORMAL", 0, nullptr, TWindowKind::Application},
        {nullptr, 0, nullptr, TWindowKind::Application},
        {nullptr, getpid(), nullptr, TWindowKind::OwnProcess},
        {"_NET_WM_WINDOW_TYPE_DIALOG", getpid(), host, TWindowKind::OwnProcess},
        {nullptr, getpid() + 1, host, TWindowKind::Application},
        {nullptr, getpid(), "another-host.invalid", TWindowKind::Application},
    };
    for (const auto& c : cases) {
        const Window window =
            XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 10, 10, 0, 0, 0);
        if (c.type) {
            const Atom type = XInternAtom(Dpy, c.type, False);
            XChangeProperty(Dpy, window, XInternAtom(Dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                            32, PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
        }
        if (c.pid) {
            const long pid = c.pid;
            XChangeProperty(Dpy, window, XInternAtom(Dpy, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        if (c.machine)
            XChangeProperty(Dpy, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(c.machine),
                            static_cast<int>(std::strlen(c.machine)));
        XSync(Dpy, False);
        EXPECT_EQ(sink->KindOf(window), c.kind) << (c.type ? c.type : "no type") << " " << c.pid;
        XDestroyWindow(Dpy, window);
    }
    EXPECT_EQ(sink->KindOf(DefaultRootWindow(Dpy)), TWindowKind::Shell);
    XSync(Dpy, False);
}

// A second copy of the program (here: a child that runs this very test
// executable) is no place to type, while any other program's window is.
TEST_F(X11KeySink, KindOfTellsAnotherCopyOfThisProgramFromOtherPrograms) {
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    const pid_t copy = fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        pause();
        _exit(0);
    }
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Until the exec, the child still runs this executable.
    char exe[4096] = "";
    for (int i = 0; i < 500; ++i) {
        const std::string link = "/proc/" + std::to_string(other) + "/exe";
        const ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
        exe[n > 0 ? n : 0] = '\0';
        if (std::strstr(exe, "sleep"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(std::strstr(exe, "sleep"), nullptr) << exe;

    const struct {
        pid_t pid;
        TWindowKind kind;
    } cases[] = {{copy, TWindowKind::OtherCopy}, {other, TWindowKind::Application}};
    for (const auto& c : cases) {
        const Window window =
            XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 10, 10, 0, 0, 0);
        const long pid = c.pid;
        XChangeProperty(Dpy, window, XInternAtom(Dpy, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        XSync(Dpy, False);
        EXPECT_EQ(sink->KindOf(window), c.kind) << "pid " << c.pid;
        XDestroyWindow(Dpy, window);
    }
    XSync(Dpy, False);
    for (const pid_t child : {copy, other}) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}

TEST_F(X11KeySink, FocusedWindowIsWhatTheWindowManagerCallsActive) {
    if (XInternAtom(Dpy, "_NET_SUPPORTING_WM_CHECK", True) == None)
        GTEST_SKIP() << "no window manager runs on this display";
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    const Window other = MakeWindow("key sink test, other", DefaultRootWindow(Dpy));
    ASSERT_NE(other, 0u);

    // Activated the way a user (or a pager) does it, through the window manager.
    for (Window target : {other, Win}) {
        const std::string id = std::to_string(target);
        ASSERT_EQ(std::system(("xdotool windowactivate --sync " + id).c_str()), 0);
        EXPECT_EQ(sink->FocusedWindow(), target);
        FILE* pipe = popen("xdotool getactivewindow", "r");
        ASSERT_NE(pipe, nullptr);
        char line[64] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        pclose(pipe);
        ASSERT_TRUE(read);
        EXPECT_EQ(std::strtoull(line, nullptr, 10), target);
    }
}

TEST_F(X11KeySink, FocusedWindowSurvivesWindowsThatAreGone) {
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;

    // A window that no window manager manages (a popup) holds the focus, and
    // the root's active-window property names a window that no longer
    // exists: asking about it fails, which Xlib's default handler would
    // answer by ending the program.
    const Window popup = MakeWindow("key sink test, popup", DefaultRootWindow(Dpy), true);
    ASSERT_NE(popup, 0u);
    const Window gone = XCreateSimpleWindow(Dpy, DefaultRootWindow(Dpy), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(Dpy, gone);
    const Atom active = XInternAtom(Dpy, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* saved = nullptr;
    XGetWindowProperty(Dpy, DefaultRootWindow(Dpy), active, 0, 1, False, XA_WINDOW, &type, &format,
                       &count, &remaining, &saved);
    XChangeProperty(Dpy, DefaultRootWindow(Dpy), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&gone), 1);
    ASSERT_TRUE(TakeFocus(popup));

    EXPECT_EQ(sink->FocusedWindow(), popup);

    if (saved && type == XA_WINDOW && count == 1)
        XChangeProperty(Dpy, DefaultRootWindow(Dpy), active, XA_WINDOW, 32, PropModeReplace, saved,
                        1);
    else
        XDeleteProperty(Dpy, DefaultRootWindow(Dpy), active);
    if (saved)
        XFree(saved);
    XSync(Dpy, False);
}

TEST_F(X11KeySink, KeysArriveAsTheSameKeysymsWithARussianGroupLocked) {
    TLayoutRestorer layout(Dpy);
    if (!layout.Known())
        GTEST_SKIP() << "the X server does not name its keyboard layout";
    ASSERT_TRUE(layout.Use("us,ru", 0));
    const std::vector<KeySym> before = CoreKeyboardMap(Dpy);
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    TKeyboard keyboard(sink.get(), SystemKeyClock(), NoEventPump());

    // The user switches to the Russian group while the sink exists: the
    // Latin letters and "#" are on no key of that group now.
    XkbLockGroup(Dpy, XkbUseCoreKbd, 1);
    XSync(Dpy, False);
    for (uint16_t virtualKey : {vkControl, vkShift, uint16_t('V'), vkReturn, vkTab})
        EXPECT_TRUE(sink->CanSendKey(virtualKey)) << virtualKey;

    EXPECT_TRUE(keyboard.SendModifierKeys(mkCtrl, true, 0));
    EXPECT_TRUE(Typed(keyboard.TypeText("v", 0)));
    EXPECT_TRUE(keyboard.SendModifierKeys(mkCtrl, false, 0));
    EXPECT_TRUE(keyboard.TapTab());
    EXPECT_TRUE(keyboard.SendModifierKeys(mkShift, true, 0));
    EXPECT_TRUE(keyboard.TapTab());
    EXPECT_TRUE(keyboard.SendModifierKeys(mkShift, false, 0));
    EXPECT_TRUE(Typed(keyboard.TypeText("A#1!", 0)));
    EXPECT_TRUE(keyboard.TapEnter());

    int releases = 0;
    const std::vector<TReceivedKey> keys = ReceiveUntilReturn(releases);
    const struct {
        KeySym Sym;
        unsigned State;
    } expected[] = {
        {XK_Control_L, 0},
        {XK_v, ControlMask},
        {XK_Tab, 0},
        {XK_Shift_L, 0},
        {XK_ISO_Left_Tab, ShiftMask},
        {XK_Shift_L, 0},
        {XK_A, ShiftMask},
        {XK_Shift_L, 0},
        {XK_numbersign, ShiftMask},
        {XK_1, 0},
        {XK_Shift_L, 0},
        {XK_exclam, ShiftMask},
        {XK_Return, 0},
    };
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(XKeysymToString(keys[i].Sym), XKeysymToString(expected[i].Sym));
        EXPECT_EQ(keys[i].State, expected[i].State);
        EXPECT_EQ(keys[i].Group, 1) << "the Russian group was not active";
    }
    EXPECT_EQ(releases, static_cast<int>(keys.size()));
    EXPECT_NE(CoreKeyboardMap(Dpy), before) << "no spare keycode was mapped";

    sink.reset();
    EXPECT_EQ(CoreKeyboardMap(Dpy), before) << "a spare keycode kept its symbols";
    EXPECT_FALSE(AnyKeyDown());
}

TEST_F(X11KeySink, AKeyHeldOnASpareKeycodeIsReleasedAndTheKeycodeEmptiedWhenTheSinkGoes) {
    TLayoutRestorer layout(Dpy);
    if (!layout.Known())
        GTEST_SKIP() << "the X server does not name its keyboard layout";
    ASSERT_TRUE(layout.Use("ru", 0));
    const std::vector<KeySym> before = CoreKeyboardMap(Dpy);
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    EXPECT_TRUE(sink->SendKey(vkControl, true));
    EXPECT_TRUE(sink->SendKey('V', true));
    XSync(Dpy, False);
    EXPECT_TRUE(AnyKeyDown());
    EXPECT_NE(CoreKeyboardMap(Dpy), before);

    sink.reset();
    XSync(Dpy, False);
    EXPECT_FALSE(AnyKeyDown()) << "a key stayed down for the whole desktop";
    EXPECT_EQ(CoreKeyboardMap(Dpy), before);
}

TEST_F(X11KeySink, FollowsAKeyboardMapReplacedWhileItLives) {
    TLayoutRestorer layout(Dpy);
    if (!layout.Known())
        GTEST_SKIP() << "the X server does not name its keyboard layout";
    ASSERT_TRUE(layout.Use("us", 0));
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    TKeyboard keyboard(sink.get(), SystemKeyClock(), NoEventPump());

    for (const char* layouts : {"us", "ru", "us"}) {
        SCOPED_TRACE(layouts);
        ASSERT_TRUE(layout.Use(layouts, 0));
        EXPECT_TRUE(keyboard.SendModifierKeys(mkCtrl, true, 0));
        EXPECT_TRUE(Typed(keyboard.TypeText("v", 0)));
        EXPECT_TRUE(keyboard.SendModifierKeys(mkCtrl, false, 0));
        EXPECT_TRUE(keyboard.TapEnter());
        int releases = 0;
        const std::vector<TReceivedKey> keys = ReceiveUntilReturn(releases);
        ASSERT_EQ(keys.size(), 3u);
        EXPECT_STREQ(XKeysymToString(keys[1].Sym), "v");
        EXPECT_EQ(keys[1].State, unsigned(ControlMask));
    }
}

TEST_F(X11KeySink, CanSendKeyIsFalseOnlyWhenNoKeyAndNoSpareKeycodeIsLeft) {
    TLayoutRestorer layout(Dpy);
    if (!layout.Known())
        GTEST_SKIP() << "the X server does not name its keyboard layout";
    ASSERT_TRUE(layout.Use("us,ru", 1));
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    EXPECT_FALSE(sink->CanSendKey(7)) << "a virtual key that stands for no key";
    const TKeyResult noKey = sink->SendKey(7, true);
    EXPECT_FALSE(noKey.Ok()) << "a key that cannot be typed is not reported as sent";
    EXPECT_NE(noKey.Reason(), "");

    // Give every keycode without symbols one, so no spare is left.
    int minCode = 0, maxCode = 0, width = 0;
    XDisplayKeycodes(Dpy, &minCode, &maxCode);
    KeySym* syms = XGetKeyboardMapping(Dpy, minCode, maxCode - minCode + 1, &width);
    int filled = 0;
    for (int code = minCode; code <= maxCode; ++code) {
        const KeySym* row = syms + (code - minCode) * width;
        if (std::all_of(row, row + width, [](KeySym sym) { return sym == NoSymbol; })) {
            KeySym taken = XK_VoidSymbol;
            XChangeKeyboardMapping(Dpy, code, 1, &taken, 1);
            ++filled;
        }
    }
    XFree(syms);
    XSync(Dpy, False);
    ASSERT_GT(filled, 0);

    EXPECT_FALSE(sink->CanSendKey('V'));
    EXPECT_TRUE(sink->CanSendKey('1')) << "the Russian group has its own 1";
    EXPECT_TRUE(sink->CanSendKey(vkReturn));
    EXPECT_TRUE(sink->CanSendKey(vkControl));
    EXPECT_EQ(CreateX11KeySink(error), nullptr);
    EXPECT_NE(error.find("no key for v and no spare keycode"), std::string::npos) << error;

    XkbLockGroup(Dpy, XkbUseCoreKbd, 0);
    XSync(Dpy, False);
    EXPECT_TRUE(sink->CanSendKey('V')) << "the Latin group has a V";
}

TEST(X11KeySinkFactory, ExplainsAMissingDisplay) {
    TDisplayVariable restore;
    std::string error;

    unsetenv("DISPLAY");
    EXPECT_EQ(CreateX11KeySink(error), nullptr);
    EXPECT_EQ(error.rfind("Keystroke output needs an X display (DISPLAY is not set); ", 0), 0u)
        << error;

    setenv("DISPLAY", ":65000", 1);
    EXPECT_EQ(CreateX11KeySink(error), nullptr);
    EXPECT_NE(error.find("cannot open display \":65000\""), std::string::npos) << error;
}

} // namespace
