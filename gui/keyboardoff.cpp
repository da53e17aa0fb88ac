#include "gui/keyboardoff.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/windowstate.h"

namespace {

void OfferFocus([[maybe_unused]] QWidget& window, [[maybe_unused]] bool offered) {
#if !defined(_WIN32)
    // The input hint alone is not enough: the window manager still offers
    // the focus to a window that asks for WM_TAKE_FOCUS.
    X11SetOfferedFocus(static_cast<TWindowId>(window.winId()), offered);
#endif
}

// The show event comes once the native window exists and before it is
// mapped: the last moment to tell the window manager what it may do with it.
class TNoFocusOffered : public QObject {
public:
    explicit TNoFocusOffered(QWidget& window) : QObject(&window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && KeptOffKeyboard(*window))
            OfferFocus(*window, false);
        return false;
    }
};

} // namespace

void KeepOffKeyboard(QWidget& window) {
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    window.installEventFilter(new TNoFocusOffered(window));
}

bool KeptOffKeyboard(const QWidget& window) {
    return window.testAttribute(Qt::WA_ShowWithoutActivating);
}

void GiveBackKeyboard(QWidget& window) {
    window.setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Told to the window system through its QWindow: the widget's own
    // setWindowFlag would hide the window and map it again.
    window.overrideWindowFlags(window.windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
    if (QWindow* handle = window.windowHandle())
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    OfferFocus(window, true);
}
