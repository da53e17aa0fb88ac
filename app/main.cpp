#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "core/commandline.h"
#include "core/filelocations.h"

#ifdef _WIN32
#include <windows.h>

#include "win32/win32frontend.h"
#else
#include "gui/qtfrontend.h"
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
    return std::fflush(stdout) == 0 ? ExitAllTyped : ExitOutputFailed;
}

} // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    // Past a file-size limit a write must fail with an error that the log
    // reports, not kill the program with names typed and not logged.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    // The same path decides where the files live for --paths and for the window.
    const std::string executable = RunningExecutablePath(argc > 0 ? argv[0] : nullptr);
    if (const int status = AnswerOptions(arguments, executable); status >= 0)
        return status;

#ifdef _WIN32
    return RunWin32FrontEnd(arguments, executable);
#else
    return RunQtFrontEnd(argc, argv, arguments, executable);
#endif
}
