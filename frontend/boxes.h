// What the front ends' dialogs and message boxes have in common: the results
// a modal dialog ends with, and the text of the standard error box.
#pragma once

#include <string>

// Modal results, numbered as the message boxes number their answers.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The error box's text: the message, with a full stop added when its last
// character sorts after the full stop.
inline std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}
