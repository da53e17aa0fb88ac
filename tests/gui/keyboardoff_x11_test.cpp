// A window kept off the keyboard, against the real X server of scripts/test
// (skipped without one): what the window manager is told decides whether it
// hands the window the focus when the focused one is minimized.
#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/keyboardoff.h"

namespace {

xcb_connection_t* Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, static_cast<uint16_t>(strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// What a window manager reads: does the window ask for WM_TAKE_FOCUS, and
// does its input hint let the window manager give it the focus?
struct TFocusOffer {
    bool TakeFocus = false;
    bool Input = true;
};

TFocusOffer OfferOf(const QWidget& window) {
    TFocusOffer offer;
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_get_property_reply_t* protocols = xcb_get_property_reply(
        Connection(),
        xcb_get_property(Connection(), 0, id, Atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 0, 64), nullptr);
    if (protocols && protocols->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(protocols));
        const int count = xcb_get_property_value_length(protocols) / 4;
        offer.TakeFocus = std::find(atoms, atoms + count, Atom("WM_TAKE_FOCUS")) != atoms + count;
    }
    free(protocols);
    xcb_get_property_reply_t* hints = xcb_get_property_reply(
        Connection(),
        xcb_get_property(Connection(), 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    // flags, then input (ICCCM 4.1.2.4); without the InputHint flag (1) the
    // window manager may.
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints) >= 8) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(hints));
        offer.Input = !(values[0] & 1u) || values[1] != 0;
    }
    free(hints);
    return offer;
}

class TCountHides : public QObject {
public:
    int Hides = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        Hides += event->type() == QEvent::Hide;
        return false;
    }
};

} // namespace

TEST(KeepOffKeyboard, NeverOfferedTheFocusUntilGivenBackWithoutBeingShownAgain) {
    if (!Connection())
        GTEST_SKIP() << "no X server";
    QWidget window;
    window.resize(200, 100);
    KeepOffKeyboard(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(KeptOffKeyboard(window));
    // Without the protocol too: with it, window managers offer the focus
    // anyway, and a window that declines it leaves the keyboard with nobody.
    TFocusOffer offer = OfferOf(window);
    EXPECT_FALSE(offer.Input);
    EXPECT_FALSE(offer.TakeFocus);

    // Shown again, the window would be focused as a new one.
    TCountHides hides;
    window.installEventFilter(&hides);
    const WId id = window.winId();
    GiveBackKeyboard(window);
    QCoreApplication::processEvents();
    EXPECT_EQ(hides.Hides, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.winId(), id);
    EXPECT_FALSE(KeptOffKeyboard(window));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    offer = OfferOf(window);
    EXPECT_TRUE(offer.Input);
    EXPECT_TRUE(offer.TakeFocus);
}

int main(int argc, char** argv) {
    // The X server when there is one; listing the tests needs none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
