// Every fixed text of the windows lies whole inside its frame: its box holds
// the text, no frame it lies in cuts it, and no control stacked above it
// covers part of it (a full stop peeking out beside the page control). The
// suite runs again at the scales of QT_SCALE_FACTOR that users set (1.25, 1.5
// and 2), where the fonts' widths do not scale exactly with the layout.
#include "support/mainwindow_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <string>

#include "gui/agreement.h"
#include "gui/optionsdialog.h"
#include "support/fakes.h"

namespace {

std::string Describe(const QWidget* w) {
    const auto* label = qobject_cast<const QLabel*>(w);
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    const QString text = label ? label->text() : button ? button->text() : QString();
    return w->objectName().toStdString() + " \"" + text.left(40).toStdString() + "\"";
}

// The room the text needs in its box, as the widget itself reckons it; a
// push button's size hint adds the style's least width, which no text needs.
bool TextFitsItsBox(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->wordWrap())
            return label->heightForWidth(label->width()) <= label->height();
        return label->sizeHint().width() <= label->width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        const int text =
            button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&'));
        return text + 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin) <= button->width();
    }
    return w->sizeHint().width() <= w->width();
}

// Where the text is drawn, in the parent's coordinates: boxes may overlap as
// the layouts draw them, their texts may not.
QRect TextRect(const QWidget* w) {
    QRect area = w->rect();
    QString text;
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        area = label->contentsRect();
        text = label->text();
        flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    } else if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        area = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        text = box->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
        flags = Qt::AlignCenter;
    }
    text.remove('&');
    const QRect drawn = w->style()->itemTextRect(w->fontMetrics(), area, flags, true, text);
    return drawn.translated(w->pos());
}

bool HasText(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(w) != nullptr;
}

void ExpectTextsInFrames(const QWidget* window) {
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!HasText(w) || !w->isVisibleTo(window) || qobject_cast<const QTabBar*>(w->parent()))
            continue;
        SCOPED_TRACE(Describe(w));
        EXPECT_TRUE(TextFitsItsBox(w)) << w->width() << "x" << w->height();
        // Every frame up to the window holds the box whole.
        for (const QWidget* child = w; child != window; child = child->parentWidget()) {
            const QWidget* frame = child->parentWidget();
            EXPECT_TRUE(frame->rect().contains(child->geometry()))
                << Describe(child) << " at " << child->x() << "," << child->y() << " "
                << child->width() << "x" << child->height() << " leaves "
                << frame->objectName().toStdString() << " of " << frame->width() << "x"
                << frame->height();
        }
        // Controls stacked above it cover all of it or nothing.
        const QWidget* parent = w->parentWidget();
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size();
             ++i) {
            const auto* above = qobject_cast<const QWidget*>(siblings[i]);
            if (!above || above->isWindow() || !above->isVisibleTo(window))
                continue;
            const QRect text = TextRect(w);
            const QRect overlap = above->geometry() & text;
            EXPECT_TRUE(overlap.isEmpty() || overlap == text) << "partly under " << Describe(above);
        }
    }
}

TEST_F(MainWindowTest, EveryPageHoldsItsTextsWhole) {
    WriteQuietSettings();
    TfrmMain& main = Create();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto* pages = main.findChild<QTabWidget*>("pcPages");
    ASSERT_NE(pages, nullptr);
    for (int page = 0; page < pages->count(); ++page) {
        SCOPED_TRACE(page);
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        ExpectTextsInFrames(&main);
    }
}

TEST_F(MainWindowTest, TheDialogsHoldTheirTextsWhole) {
    WriteQuietSettings();
    TfrmMain& main = Create();
    TFakeUrlOpener urls;
    TfrmOptions options(urls, &main);
    options.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    auto* pages = options.findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    for (int page = 0; page < pages->count(); ++page) {
        SCOPED_TRACE(page);
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        ExpectTextsInFrames(&options);
    }
    TfrmAgreement agreement(&main);
    agreement.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&agreement));
    ExpectTextsInFrames(&agreement);
}

} // namespace
