#include "gui/clickfilter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
class TClickFilter : public QObject {
public:
    TClickFilter(QWidget* widget, std::function<void()> onClick)
        : QObject(widget), OnClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            OnClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> OnClick;
};
} // namespace

void OnLeftClick(QWidget* widget, std::function<void()> onClick) {
    widget->installEventFilter(new TClickFilter(widget, std::move(onClick)));
}
