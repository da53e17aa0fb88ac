#include "gui/qtfrontend.h"

#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "gui/application.h"
#include "gui/mainwindow.h"
#include "gui/prompts.h"
#include "platform/platform.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void NoteSignal(int) {
    const char byte = 1;
    (void)!::write(gSignalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP close the window as its close box does: a run
// stops before its next key and lets go of the keys it holds, and the
// program ends once nothing is left to undo. (A handler can only note the
// signal; the event loop acts on it.)
void CloseOnTermination(TfrmMain& window) {
    if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char bytes[16];
        while (::read(gSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        // A box waiting for the user goes first, as if answered with its default.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        window.close();
    });
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

} // namespace

int RunQtFrontEnd(int& argc, char** argv, const std::vector<std::string>& arguments,
                  const std::string& executablePath) {
    // The viewer is an X11 client (through XWayland on a Wayland desktop), and
    // synthesized keys and the clipboard only reach clients of the same X
    // server: run there too whenever an X display exists.
    if (std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Docks match the window to the installed desktop entry by this name.
    QGuiApplication::setDesktopFileName("quillane");
    TApplication app(argc, argv);
    app.setWindowIcon(QIcon(":/pictures/quillane.png"));
    TWidgetPrompts prompts;
    app.SetPrompts(&prompts);
    TPlatform platform = CreatePlatform();

    int result = 0;
    {
        TfrmMain frmMain(platform, prompts, arguments, executablePath);
        CloseOnTermination(frmMain);
        frmMain.show();
        result = app.exec();
        if (result == 0)
            result = frmMain.ExitCode;
    }
    return result;
}
