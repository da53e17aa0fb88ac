// The real message boxes: what they show, and that a tag in their text is
// shown as typed.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "gui/mainwindow.h"
#include "support/mainwindow_fixture.h"

namespace {

struct TShownBox {
    QString title, text, labelText;
    Qt::TextFormat format = Qt::AutoText, labelFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool seen = false;
};

// Runs `show`, which opens one box (at once or from a queued event), answers
// the box with `answer` and tells what it showed.
TShownBox Inspect(const std::function<void()>& show,
                  QMessageBox::StandardButton answer = QMessageBox::Ok) {
    TShownBox shown;
    QTimer inspector;
    inspector.setInterval(10);
    QObject::connect(&inspector, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || shown.seen)
            return;
        shown.seen = true;
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.format = box->textFormat();
        shown.icon = box->icon();
        if (const auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            shown.labelText = label->text();
            shown.labelFormat = label->textFormat();
        }
        box->button(answer)->click();
    });
    inspector.start();
    show();
    if (!shown.seen)
        (void)QTest::qWaitFor([&] { return shown.seen; }, 3000);
    return shown;
}

const std::string Tagged = "<b>Bold</b> & <a href=\"https://elsewhere.example/\">a link</a>";

TEST(MessageBoxes, ShowTheirTextAsPlainText) {
    TWidgetPrompts prompts;
    bool answer = false;
    const struct {
        std::function<void()> show;
        QMessageBox::StandardButton button;
        const char* title;
        QMessageBox::Icon icon;
        std::string text;
    } cases[] = {
        {[&] { answer = prompts.Confirm(nullptr, Tagged); }, QMessageBox::Yes, "Confirm",
         QMessageBox::Question, Tagged},
        {[&] { prompts.Inform(nullptr, Tagged); }, QMessageBox::Ok, "Information",
         QMessageBox::Information, Tagged},
        {[&] { prompts.Error(nullptr, Tagged); }, QMessageBox::Ok, "Quillane",
         QMessageBox::Critical, Tagged + "."},
        {[&] { prompts.Error(nullptr, "<i>Failed"); }, QMessageBox::Ok, "Quillane",
         QMessageBox::Critical, "<i>Failed."},
    };
    for (const auto& c : cases) {
        const TShownBox shown = Inspect(c.show, c.button);
        ASSERT_TRUE(shown.seen) << c.text;
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.icon, c.icon);
        EXPECT_EQ(shown.text.toStdString(), c.text);
        EXPECT_EQ(shown.format, Qt::PlainText);
        EXPECT_EQ(shown.labelText.toStdString(), c.text);
        EXPECT_EQ(shown.labelFormat, Qt::PlainText);
    }
    EXPECT_TRUE(answer) << "Yes answers the confirmation";
    EXPECT_FALSE(
        Inspect([&] { answer = prompts.Confirm(nullptr, "?"); }, QMessageBox::No).text.isEmpty());
    EXPECT_FALSE(answer);
}

// The update offer and a failing handler's error box, through the real boxes.
class RealBoxesTest : public MainWindowTest {
protected:
    TWidgetPrompts RealPrompts;
    TfrmMain& CreateWithRealBoxes() {
        static_cast<TApplication*>(qApp)->SetPrompts(&RealPrompts);
        Window = std::make_unique<TfrmMain>(Fakes.Platform, RealPrompts, std::vector<std::string>{},
                                            ExePath());
        return *Window;
    }
};

TEST_F(RealBoxesTest, TheUpdateOfferAndTheErrorBoxShowServerTextAsTyped) {
    WriteQuietSettings("Update URL=https://updates.example.org/\r\n");
    TfrmMain& w = CreateWithRealBoxes();
    w.show();
    Fakes.Http->Reply = "UPDATE|<b>9.9</b>|https://updates.example.org/get|x|<h1>Big</h1> news";
    const TShownBox offer = Inspect([&] { w.Logic.QueryUpdateServer(); }, QMessageBox::No);
    ASSERT_TRUE(offer.seen);
    EXPECT_EQ(offer.format, Qt::PlainText);
    EXPECT_EQ(offer.labelFormat, Qt::PlainText);
    EXPECT_NE(offer.labelText.indexOf("Version <b>9.9</b> of this tool"), -1)
        << offer.labelText.toStdString();
    EXPECT_NE(offer.labelText.indexOf("<h1>Big</h1> news"), -1) << offer.labelText.toStdString();
    EXPECT_TRUE(Fakes.Urls->Opened.empty());

    // A failure leaving an event handler, with a tag in it, reaches the
    // error box as typed.
    Fakes.Http->Failure = "<b>503</b> Unavailable";
    const TShownBox error =
        Inspect([&] { QTimer::singleShot(0, &w, [&] { w.Logic.QueryUpdateServer(); }); });
    ASSERT_TRUE(error.seen);
    EXPECT_EQ(error.title, "Quillane");
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.labelFormat, Qt::PlainText);
    EXPECT_EQ(error.labelText, "Update check failed: <b>503</b> Unavailable.");
}

} // namespace
