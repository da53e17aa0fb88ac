#include <QDir>
#include <QIcon>
#include <cstdlib>

#include "app/application.h"
#include "app/mainwindow.h"
#include "app/platform.h"
#include "app/prompts.h"
#include "app/text.h"
#include "macro/eventpump_qt.h"
#include "macro/keyboardoutput.h"

int main(int argc, char** argv) {
#if !defined(_WIN32)
    // The viewer is an X11 client (through XWayland on a Wayland desktop), and
    // synthesized keys and the clipboard only reach clients of the same X
    // server: run there too whenever an X display exists.
    if (std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
#endif
    TApplication app(argc, argv);
    app.setWindowIcon(QIcon(":/pictures/quillane.png"));
    TWidgetPrompts prompts;
    app.SetPrompts(&prompts);
    TPlatform platform = CreatePlatform();
    const std::unique_ptr<IEventPump> pump = CreateQtEventPump();
    SetKeyboardOutput(platform.Keys.get(), nullptr, pump.get());

    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    const std::string executable = FromQ(QDir::toNativeSeparators(app.applicationFilePath()));

    int result = 0;
    {
        TfrmMain frmMain(platform, prompts, arguments, executable);
        frmMain.show();
        result = app.exec();
        if (result == 0)
            result = frmMain.ExitCode;
    }
    SetKeyboardOutput(nullptr, nullptr, nullptr);
    return result;
}
