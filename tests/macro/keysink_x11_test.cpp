// The XTest key sink against a real X server: a small Xlib window of the
// test's own takes the focus and records the key events it receives.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "macro/keyboardoutput.h"
#include "macro/keysinks.h"

// Last: Xlib's None, Bool and Status macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;

struct TReceivedKey {
    KeySym Sym;       // as the server's keyboard map and the state give it
    unsigned State;   // modifier state before the event
    std::string Text; // what the key types, empty for modifiers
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
        const int screen = DefaultScreen(Dpy);
        Win = XCreateSimpleWindow(Dpy, RootWindow(Dpy, screen), 20, 20, 240, 120, 0,
                                  BlackPixel(Dpy, screen), WhitePixel(Dpy, screen));
        XSelectInput(Dpy, Win,
                     KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask |
                         ExposureMask);
        XStoreName(Dpy, Win, "key sink test");
        XMapRaised(Dpy, Win);
        XEvent event;
        ASSERT_TRUE(WaitFor(event, [](const XEvent& e) { return e.type == MapNotify; }))
            << "the window was never mapped";
        ASSERT_TRUE(TakeFocus()) << "the window did not get the keyboard focus";
    }

    void TearDown() override {
        SetKeyboardOutput(nullptr, nullptr, nullptr);
        if (Dpy) {
            if (Win)
                XDestroyWindow(Dpy, Win);
            XCloseDisplay(Dpy);
        }
    }

    // The next event that `match` accepts, other events dropped; false after
    // two seconds without one.
    template <typename Match> bool WaitFor(XEvent& event, Match match) {
        const auto deadline = Clock::now() + std::chrono::seconds(2);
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
    bool TakeFocus() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            XSetInputFocus(Dpy, Win, RevertToParent, CurrentTime);
            XSync(Dpy, False);
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(Dpy, &focus, &revert);
            if (focus == Win)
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
            KeySym sym = NoSymbol;
            const int length = XLookupString(&event.xkey, buffer, sizeof buffer, &sym, nullptr);
            keys.push_back({sym, event.xkey.state, std::string(buffer, length > 0 ? length : 0)});
        }
        return keys;
    }

    // The first layout of the server's keyboard rules ("us", "de", ...); the
    // empty text when the server does not say.
    std::string KeyboardLayout() {
        const Atom names = XInternAtom(Dpy, "_XKB_RULES_NAMES", True);
        if (names == None)
            return "";
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(Dpy, DefaultRootWindow(Dpy), names, 0, 1024, False, XA_STRING, &type,
                               &format, &count, &remaining, &data) != Success ||
            !data)
            return "";
        // rules, model, layout, variant, options, each ended by a NUL
        std::string all(reinterpret_cast<char*>(data), count);
        XFree(data);
        size_t start = 0;
        for (int field = 0; field < 2 && start != std::string::npos; ++field) {
            start = all.find('\0', start);
            if (start != std::string::npos)
                ++start;
        }
        if (start == std::string::npos)
            return "";
        std::string layout = all.substr(start, all.find('\0', start) - start);
        return layout.substr(0, layout.find(','));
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
    SetKeyboardOutput(sink.get(), nullptr, nullptr);

    EXPECT_TRUE(TypeText("Ab1!", 0));
    TapEnter();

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

TEST_F(X11KeySink, EveryPrintableCharacterTypesItselfOnAUnitedStatesMap) {
    // Punctuation follows the active layout on X11 (see keysinks.h).
    const std::string layout = KeyboardLayout();
    if (layout != "us")
        GTEST_SKIP() << "the X keyboard layout is \"" << layout << "\", not us";
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    SetKeyboardOutput(sink.get(), nullptr, nullptr);

    std::string printable;
    for (char c = 32; c <= 126; ++c)
        printable += c;
    EXPECT_TRUE(TypeText(printable + "\r", 0));

    int releases = 0;
    std::string received;
    for (const TReceivedKey& key : ReceiveUntilReturn(releases))
        received += key.Text;
    EXPECT_EQ(received, printable + "\r");
    EXPECT_FALSE(AnyKeyDown());
}

TEST_F(X11KeySink, KeysStillDownAreReleasedWhenTheSinkGoes) {
    std::string error;
    std::unique_ptr<IKeySink> sink = CreateX11KeySink(error);
    ASSERT_NE(sink, nullptr) << error;
    sink->SendKey(vkControl, true);
    sink->SendKey(vkShift, true);
    XSync(Dpy, False);
    EXPECT_TRUE(AnyKeyDown());

    sink.reset();
    XSync(Dpy, False);
    EXPECT_FALSE(AnyKeyDown()) << "a modifier stayed down for the whole desktop";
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
