#include "frontend/runend.h"

#include "core/commandline.h"

const char* const AnotherRunMessage =
    "Another Quillane is typing names right now: wait for it to finish.";

int RunExitStatus(const TRunReport& report) {
    if (!report.NotLogged.empty())
        return ExitNamesNotLogged;
    if (!report.NotTyped.empty() || report.Refused)
        return ExitItemsLeft;
    return ExitAllTyped;
}

std::string RunEndText(const TRunReport& report) {
    if (RunExitStatus(report) == ExitAllTyped)
        return std::string();
    std::string text;
    if (!report.Message.empty())
        text += "Quillane: " + report.Message + "\n";
    if (!report.NotLogged.empty()) {
        text += "Quillane: typed but missing from the log:";
        for (const std::string& name : report.NotLogged)
            text += " \"" + name + "\"";
        text += ". " + report.LogError + "\n";
    }
    if (!report.NotTyped.empty()) {
        text += "Quillane: " + std::to_string(report.NotTyped.size()) + " of " +
                std::to_string(report.Items) + " items were not typed:\n";
        for (const std::string& item : report.NotTyped)
            text += "    " + item + "\n";
    }
    return text;
}
