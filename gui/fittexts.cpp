#include "gui/fittexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "frontend/textfit.h"

namespace {

TTextBox BoxOf(const QWidget* w) {
    return {w->x(), w->y(), w->width(), w->height()};
}

} // namespace

void FitFixedTexts(QWidget* root, QWidget* rightAnchored) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const auto* label = qobject_cast<QLabel*>(w);
        const auto* button = qobject_cast<QPushButton*>(w);
        if (!(label && !label->text().isEmpty()) && !qobject_cast<QCheckBox*>(w) && !button)
            continue;
        QWidget* parent = w->parentWidget();
        TTextFit fit;
        if (button)
            fit.Anchor = TTextAnchor::Centre;
        else if (w == rightAnchored || (label && (label->alignment() & Qt::AlignRight)))
            fit.Anchor = TTextAnchor::Right;
        else if (label && (label->alignment() & Qt::AlignHCenter))
            fit.Anchor = TTextAnchor::Centre;
        fit.Wraps = label && label->wordWrap();
        fit.ParentWidth = parent->width();
        fit.ParentHeight = parent->height();
        for (QWidget* other : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != w && !other->isWindow())
                fit.Siblings.push_back(BoxOf(other));
        const auto needed = [&] {
            if (fit.Wraps)
                return label->heightForWidth(w->width());
            if (button)
                // The caption and the bevel; a button's size hint adds the
                // style's least width, which no text needs.
                return button->fontMetrics().horizontalAdvance(
                           QString(button->text()).remove(QLatin1Char('&'))) +
                       2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin) +
                            button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
            return w->sizeHint().width();
        };
        const TTextBox drawn = BoxOf(w);
        QFont font = w->font();
        const int size = font.pixelSize();
        const TTextBox box = FitShrinkingText(drawn, fit, size, [&](int shrink) {
            if (shrink > 0) {
                font.setPixelSize(size - shrink);
                w->setFont(font);
            }
            return needed();
        });
        if (!(box == drawn))
            w->setGeometry(box.X, box.Y, box.W, box.H);
    }
}
