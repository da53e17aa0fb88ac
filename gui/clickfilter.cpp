/*
 * Adds click handling to widgets through an event filter, and lets a dialog's key handler turn
 * Enter into a click on the focused push button.
 */
#include "gui/clickfilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

namespace {
class TClickFilter : public QObject {
public:
    TClickFilter(QWidget* widget, std::function<void()> onClick)
        : QObject(widget), OnClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The type test must come first: only a mouse event may be cast to QMouseEvent.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            OnClick();
            // True ends the event here, so the widget itself never sees the left release.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> OnClick;
};
} // namespace

void OnLeftClick(QWidget* widget, std::function<void()> onClick) {
    // Qt runs the newest filter first, so a second call for the same widget silences the earlier
    // handler.
    widget->installEventFilter(new TClickFilter(widget, std::move(onClick)));
}

bool EnterPressesFocusedButton(QWidget& dialog, QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // Null when nothing has the focus or it is no push button; the caller then handles the key
    // itself.
    auto* button = qobject_cast<QPushButton*>(dialog.focusWidget());
    if (!button || !button->isEnabled())
        return false;
    button->click();
    event.accept();
    return true;
}
