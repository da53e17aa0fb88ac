// Stands in for the viewer's Person Chooser in the end-to-end tests: a window
// "Receiver" with a search box (focused at start), a results list, "Select"
// and "Close". Tab from the search box goes to the list.
//
//   quillane_receiver LOGFILE [old] [--keysyms=FILE] [--avatars=FILE] [--desktop]
//
// With --desktop the window says it is the desktop's own
// (_NET_WM_WINDOW_TYPE_DESKTOP), as a file manager's icon view does.
//
// Appends to LOGFILE, one line each, flushed at once:
//   Ready                  when the window is shown and the search box focused
//   <key>                  every key press a control receives: "Ctrl+V",
//                          "Return", "Tab", "Shift+Backtab"; a modifier key
//                          alone is "Shift", "Ctrl", "Alt" or "Meta"
//   Search: <text>         at each Enter in the search box, its text
//   Picked: <text>         when Enter (or Select) picks the found entry
//
// With --keysyms, also appends to FILE one line per key press as the X server
// delivered it, before Qt interprets it:
//   <keysym> state=<Shift+Control+...|none> group=<1..4> keycode=<n>
// The keysym comes from the event's keycode, modifiers and keyboard group,
// looked up in the map the server holds when the event is handled (as a
// toolkit does that reloads the map on a change); Qt's own reading falls back
// to Latin letters for shortcuts and would hide a wrong keysym.
//
// With --avatars (and without "old"), Enter in the search box searches the
// avatars of FILE as the current viewer's chooser does (see
// tests/support/standin_directory.h): the list shows the user names found,
// sorted, with the exact match or else the first selected, and "Picked:"
// names the user name picked. Otherwise Enter puts the search text in the list
// as the one found entry. A pick moves the focus where the invite run's
// Shift+Tab walk expects it: three steps before the search box, or two with
// "old" (old viewers also move the focus into the list on the search Enter, so
// Enter alone picks).
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <vector>

#include "support/standin_directory.h"

#if !defined(_WIN32)
#include <xcb/xcb.h>
// Last: Xlib's macros (None, Bool, KeyPress) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef None
#undef Bool
#undef Status
#endif

namespace {

#if !defined(_WIN32)

class TRawKeyLog : public QAbstractNativeEventFilter {
public:
    TRawKeyLog(const QString& fileName, Display* display) : File(fileName), Dpy(display) {}
    bool Open() { return File.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        KeySym sym = 0;
        if (XkbDescPtr map = XkbGetMap(Dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd)) {
            unsigned consumed = 0;
            XkbTranslateKeyCode(map, key->detail, key->state, &consumed, &sym);
            XkbFreeKeyboard(map, 0, True);
        }
        const char* name = sym ? XKeysymToString(sym) : nullptr;
        QStringList modifiers;
        const struct {
            unsigned Mask;
            const char* Name;
        } known[] = {{ShiftMask, "Shift"}, {LockMask, "Lock"}, {ControlMask, "Control"},
                     {Mod1Mask, "Mod1"},   {Mod2Mask, "Mod2"}, {Mod3Mask, "Mod3"},
                     {Mod4Mask, "Mod4"},   {Mod5Mask, "Mod5"}};
        for (const auto& modifier : known) {
            if (key->state & modifier.Mask)
                modifiers << modifier.Name;
        }
        const QString line = QString("%1 state=%2 group=%3 keycode=%4\n")
                                 .arg(name ? name : "NoSymbol")
                                 .arg(modifiers.isEmpty() ? "none" : modifiers.join('+'))
                                 .arg(XkbGroupForCoreState(key->state) + 1)
                                 .arg(key->detail);
        File.write(line.toUtf8());
        File.flush();
        return false;
    }

private:
    QFile File;
    Display* Dpy;
};
#endif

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
        std::fprintf(stderr, "usage: quillane_receiver LOGFILE [old] [--keysyms=FILE]\n");
        return 2;
    }
    bool oldViewer = false;
    QString keysymFile;
    std::vector<TStandInAvatar> directory;
    bool desktop = false;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == "old")
            oldViewer = true;
        else if (argument.startsWith("--keysyms="))
            keysymFile = argument.mid(10);
        else if (argument == "--desktop")
            desktop = true;
        else if (argument.startsWith("--avatars="))
            directory = ReadStandInDirectory(argument.mid(10).toStdString());
    }
    TLog log(QString::fromLocal8Bit(argv[1]));
    if (!log.Open()) {
        std::fprintf(stderr, "quillane_receiver: cannot open %s\n", argv[1]);
        return 1;
    }
#if !defined(_WIN32)
    // Its own connection, only to read the server's keyboard map.
    Display* display = keysymFile.isEmpty() ? nullptr : XOpenDisplay(nullptr);
    std::unique_ptr<TRawKeyLog> rawKeys;
    if (!keysymFile.isEmpty()) {
        rawKeys = std::make_unique<TRawKeyLog>(keysymFile, display);
        if (!display || !rawKeys->Open()) {
            std::fprintf(stderr, "quillane_receiver: cannot log keysyms to %s\n",
                         keysymFile.toLocal8Bit().constData());
            return 1;
        }
        app.installNativeEventFilter(rawKeys.get());
    }
#endif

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
        if (directory.empty() || oldViewer) {
            results->addItem(search->text());
            results->setCurrentRow(0);
        } else {
            const std::string text = search->text().toStdString();
            const std::vector<TStandInAvatar> rows = StandInSearch(directory, text);
            for (const TStandInAvatar& row : rows)
                results->addItem(QString::fromStdString(row.UserName));
            if (!rows.empty())
                results->setCurrentRow(static_cast<int>(StandInSelection(rows, text)));
        }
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
    QTimer::singleShot(0, [&] {
#if !defined(_WIN32)
        // Qt names its windows normal: say so after it did.
        if (desktop) {
            QGuiApplication::sync();
            if (Display* own = XOpenDisplay(nullptr)) {
                const Atom type = XInternAtom(own, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
                XChangeProperty(own, static_cast<Window>(window.winId()),
                                XInternAtom(own, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
                XCloseDisplay(own);
            }
        }
#endif
        log.Write("Ready");
    });
    const int status = app.exec();
#if !defined(_WIN32)
    if (rawKeys)
        app.removeNativeEventFilter(rawKeys.get());
    if (display)
        XCloseDisplay(display);
#endif
    return status;
}
