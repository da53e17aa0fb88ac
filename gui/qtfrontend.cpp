#include "gui/qtfrontend.h"

#include <QIcon>
#include <cstdlib>

#include "gui/application.h"
#include "gui/mainwindow.h"
#include "gui/prompts.h"
#include "platform/platform.h"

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
        frmMain.show();
        result = app.exec();
        if (result == 0)
            result = frmMain.ExitCode;
    }
    return result;
}
