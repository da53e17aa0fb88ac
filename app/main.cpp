#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "core/commandline.h"
#include "core/filelocations.h"
#include "gui/application.h"
#include "gui/mainwindow.h"
#include "gui/prompts.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Answers --help, --version, --paths and unknown options before any window
// or display exists. Returns the exit status, or -1 to go on and start.
int AnswerOptions(const std::vector<std::string>& arguments, const std::string& executable) {
    const TOptionResult options = ParseProgramOptions(arguments);
    if (options.Action == TOptionAction::Run)
        return -1;
#ifdef _WIN32
    // A windowed program has no console of its own: write to the one it was
    // started from, if any.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
    switch (options.Action) {
    case TOptionAction::Help:
        PrintProgramHelp(stdout);
        break;
    case TOptionAction::Version:
        PrintVersion(stdout, "quillane");
        break;
    case TOptionAction::Paths: {
        const TFileLocations& files = ProgramFileLocations(executable);
        std::printf("settings: %s\nlog: %s\n", files.SettingsFile.c_str(), files.LogFile.c_str());
        break;
    }
    default:
        PrintUnknownOption(stderr, "quillane", options.Option);
        PrintHelpHint(stderr, "quillane");
        return UsageErrorStatus;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // The same path decides where the files live for --paths and for the window.
    const std::string executable = RunningExecutablePath(argc > 0 ? argv[0] : nullptr);
    if (const int status = AnswerOptions(arguments, executable); status >= 0)
        return status;

#if !defined(_WIN32)
    // The viewer is an X11 client (through XWayland on a Wayland desktop), and
    // synthesized keys and the clipboard only reach clients of the same X
    // server: run there too whenever an X display exists.
    if (std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "xcb", 1);
#endif
    // Docks match the window to the installed desktop entry by this name.
    QGuiApplication::setDesktopFileName("quillane");
    TApplication app(argc, argv);
    app.setWindowIcon(QIcon(":/pictures/quillane.png"));
    TWidgetPrompts prompts;
    app.SetPrompts(&prompts);
    TPlatform platform = CreatePlatform();

    int result = 0;
    {
        TfrmMain frmMain(platform, prompts, arguments, executable);
        frmMain.show();
        result = app.exec();
        if (result == 0)
            result = frmMain.ExitCode;
    }
    return result;
}
