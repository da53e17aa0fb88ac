// The options that quillane and quillane-batches answer before doing
// anything else (no window, no display needed), in the usual form.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

enum class TOptionAction { Run, Help, Version, Paths, UnknownOption };

struct TOptionResult {
    TOptionAction Action = TOptionAction::Run;
    std::string Option; // the offending word for UnknownOption
};

// quillane's arguments: "--help"/"-h", "--version" and "--paths" act at once
// (the first one given wins); any other word starting with "-" is unknown.
// Every other word (autorun, autoclose, ...) is left to the main window.
[[nodiscard]] TOptionResult ParseProgramOptions(const std::vector<std::string>& arguments);

// The words the main window acts on, in any letter case; others are ignored.
struct TRunWords {
    bool AutoRun = false;   // paste the clipboard and start typing at once
    bool AutoClose = false; // close when the run has finished
};
[[nodiscard]] TRunWords ParseRunWords(const std::vector<std::string>& arguments);

// The version of this build, such as "2.1.0.3".
[[nodiscard]] const char* PackageVersion();

// "quillane 2.1.0.3" and the like, with a line end.
void PrintVersion(std::FILE* out, const char* program);
// "<program>: unknown option '<word>'".
void PrintUnknownOption(std::FILE* out, const char* program, const std::string& option);
// "Try '<program> --help' for more information."
void PrintHelpHint(std::FILE* out, const char* program);
// The help of the main program.
void PrintProgramHelp(std::FILE* out);

// The main program's exit statuses, as its help and manual page list them.
inline constexpr int ExitAllTyped = 0;
// Printing the answer to --help, --version or --paths failed.
inline constexpr int ExitOutputFailed = 1;
// A command-line usage error.
inline constexpr int UsageErrorStatus = 2;
// An "autoclose" run left items untyped (stopped, or past a run's limit).
inline constexpr int ExitItemsLeft = 3;
// An "autoclose" run typed names it could not write to the log.
inline constexpr int ExitNamesNotLogged = 4;
