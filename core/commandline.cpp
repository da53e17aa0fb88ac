#include "core/commandline.h"

#include "core/version.h"

// Stops at the first word with a leading dash: "autorun --paths --bad" gives Paths and never looks
// at --bad, while "--bad --help" gives UnknownOption. Matching is case-sensitive, so "--Help" is
// unknown.
TOptionResult ParseProgramOptions(const std::vector<std::string>& arguments) {
    for (const std::string& word : arguments) {
        if (word == "--help" || word == "-h")
            return {TOptionAction::Help, word};
        if (word == "--version")
            return {TOptionAction::Version, word};
        if (word == "--paths")
            return {TOptionAction::Paths, word};
        // An empty argument is passed over like a plain word; a lone "-" is unknown.
        if (!word.empty() && word[0] == '-')
            return {TOptionAction::UnknownOption, word};
    }
    return {};
}

namespace {
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
} // namespace

// Flags are only ever set, so order and repeats make no difference. The whole word must match:
// "AutoRun" counts, "autorun=1" does not.
TRunWords ParseRunWords(const std::vector<std::string>& arguments) {
    TRunWords words;
    for (const std::string& argument : arguments) {
        const std::string word = LowerAscii(argument);
        if (word == "autorun")
            words.AutoRun = true;
        else if (word == "autoclose")
            words.AutoClose = true;
    }
    return words;
}

const char* PackageVersion() {
    return QUILLANE_VERSION;
}

void PrintVersion(std::FILE* out, const char* program) {
    std::fprintf(out, "%s %s\n", program, PackageVersion());
}

// The option goes in as an argument, never as the format, so a percent sign in it prints as typed.
void PrintUnknownOption(std::FILE* out, const char* program, const std::string& option) {
    std::fprintf(out, "%s: unknown option '%s'\n", program, option.c_str());
}

void PrintHelpHint(std::FILE* out, const char* program) {
    std::fprintf(out, "Try '%s --help' for more information.\n", program);
}

void PrintProgramHelp(std::FILE* out) {
    std::fputs("Usage: quillane [autorun] [autoclose]\n"
               "       quillane --paths | --help | --version\n"
               "Types avatar names into the Second Life viewer's group invitation dialog.\n"
               "\n"
               "  autorun     paste the clipboard into the first page and start typing at once\n"
               "  autoclose   close the program when a typing run has finished\n"
               "  --paths     print where the settings file and the sent-names log are\n"
               "  -h, --help  show this help and exit\n"
               "  --version   show the version and exit\n"
               "\n"
               "The words autorun and autoclose may be written in any letter case.\n"
               "Settings (quillane.ini) and the log of names already handled (dispatchlog.txt)\n"
               "live beside the program when it is a copy in a folder you may write to\n"
               "(not a build folder), otherwise in ",
               out);
#ifdef _WIN32
    std::fputs("%APPDATA%\\Quillane.\n", out);
#else
    std::fputs("$XDG_CONFIG_HOME/quillane and $XDG_DATA_HOME/quillane.\n", out);
#endif
    std::fputs("\n"
               "Exit status:\n"
               "  0  the program ended normally\n"
               "  1  the answer to --paths, --help or --version could not be written\n"
               "  2  unknown option\n"
               "  3  with autoclose: items were left untyped, or the run could not start\n"
               "     (another Quillane was typing, a key was held, no window had the focus)\n"
               "  4  with autoclose: names were typed but are or may be missing from the log\n"
               "With autoclose, standard error repeats the message that ended the run and\n"
               "lists the items not typed, one per line.\n",
               out);
}
