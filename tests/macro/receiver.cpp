// Stands in for the viewer's Person Chooser in the end-to-end tests: a window
// "Receiver" with a search box (focused at start), a results list, "Select"
// and "Close". Tab from the search box goes to the list.
//
//   quillane_receiver LOGFILE [old]
//
// Appends to LOGFILE, one line each, flushed at once:
//   Ready                  when the window is shown and the search box focused
//   <key>                  every key press a control receives: "Ctrl+V",
//                          "Return", "Tab", "Shift+Backtab"; a modifier key
//                          alone is "Shift", "Ctrl", "Alt" or "Meta"
//   Search: <text>         at each Enter in the search box, its text
//   Picked: <text>         when Enter (or Select) picks the found entry
//
// Enter in the search box puts its text in the list as the one found entry. A
// pick moves the focus where the invite run's Shift+Tab walk expects it: three
// steps before the search box, or two with "old" (old viewers also move the
// focus into the list on the search Enter, so Enter alone picks).
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

class TLog : public QObject {
public:
    explicit TLog(const QString& fileName) : File(fileName) {}
    bool Open() { return File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text); }
    void Write(const QString& line) {
        File.write(line.toUtf8() + "\n");
        File.flush();
    }

protected:
    // Installed on each control, so a key that propagates to the window after
    // a control ignored it is still logged once.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            Write(KeyName(*static_cast<QKeyEvent*>(event)));
        return QObject::eventFilter(watched, event);
    }

private:
    QFile File;

    static QString KeyName(const QKeyEvent& event) {
        switch (event.key()) {
        case Qt::Key_Shift:
            return "Shift";
        case Qt::Key_Control:
            return "Ctrl";
        case Qt::Key_Alt:
            return "Alt";
        case Qt::Key_Meta:
            return "Meta";
        case 0:
        case Qt::Key_unknown:
            return QString("Unknown(%1)").arg(event.nativeScanCode());
        default:
            break;
        }
        const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
        return QKeySequence(QKeyCombination(modifiers, Qt::Key(event.key())))
            .toString(QKeySequence::PortableText);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: quillane_receiver LOGFILE [old]\n");
        return 2;
    }
    const bool oldViewer = argc > 2 && QString(argv[2]) == "old";
    TLog log(QString::fromLocal8Bit(argv[1]));
    if (!log.Open()) {
        std::fprintf(stderr, "quillane_receiver: cannot open %s\n", argv[1]);
        return 1;
    }

    QWidget window;
    window.setWindowTitle("Receiver");
    auto* search = new QLineEdit(&window);
    search->setObjectName("search");
    auto* results = new QListWidget(&window);
    results->setObjectName("results");
    auto* select = new QPushButton("Select", &window);
    auto* close = new QPushButton("Close", &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(search);
    layout->addWidget(results);
    layout->addWidget(select);
    layout->addWidget(close);
    QWidget::setTabOrder(search, results);
    QWidget::setTabOrder(results, select);
    QWidget::setTabOrder(select, close);
    for (QWidget* control : {static_cast<QWidget*>(search), static_cast<QWidget*>(results),
                             static_cast<QWidget*>(select), static_cast<QWidget*>(close)}) {
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(&log);
    }

    QObject::connect(search, &QLineEdit::returnPressed, [&] {
        log.Write("Search: " + search->text());
        results->clear();
        results->addItem(search->text());
        results->setCurrentRow(0);
        if (oldViewer)
            results->setFocus(Qt::OtherFocusReason);
    });
    auto pick = [&] {
        if (QListWidgetItem* item = results->currentItem())
            log.Write("Picked: " + item->text());
        (oldViewer ? select : close)->setFocus(Qt::OtherFocusReason);
    };
    QObject::connect(results, &QListWidget::itemActivated, pick);
    QObject::connect(select, &QPushButton::clicked, pick);
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);

    window.resize(320, 260);
    window.show();
    window.activateWindow();
    search->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, [&] { log.Write("Ready"); });
    return app.exec();
}
