// Texts the windows show that their layouts do not hold, the same in every
// front end.
#pragma once

#include <string>

// The terms of use in the agreement dialog.
inline constexpr const char* AgreementText =
    "This tool complements the Tarnwick tool you bought in-world from Orrinwell. It is a free, "
    "optional extra: it comes without technical support and without any guarantee that it is "
    "fit for any purpose. Feedback is welcome through the suggestion box at our in-world "
    "store.\n\n"
    "You use this tool at your own risk and will not hold its author accountable for anything "
    "that results from its use. You are responsible for checking the tool and its files for "
    "viruses, for making sure that it came from an authentic source, for backing up your "
    "computer before you use it and for reading the instructions before use.\n\n"
    "Selling, redistributing or altering the program or its files requires the author's express "
    "permission beforehand.";

// The Import Names page's help beside the names box.
inline constexpr const char* ImportHelpText =
    "This part is optional. Use it to list the name of avatars who should not receive an "
    "invite when they buy something from you. That is, their name will be ignored when you "
    "load your transactions spreadsheet. You might typically want to do this if they are "
    "already a member of your group.\n\n"
    "The clipboard is actively monitored and any text you place on it will automatically be "
    "copied here. This is useful if you intend to copy the list of current group members. "
    "You just have to double click each member of your group one-by-one and copy their name "
    "from their profile page. The name will appear here automatically and you'll hear an "
    "audio confirmation. Once you've supplied a list of names remember to press the "
    "\"Import\" button below.\n\n"
    "Note that you do not need to use this area for avatars who you previously sent an "
    "invite to using this tool. Their name was saved for you when you ran the macro.\n\n"
    "You can add one name per line, separated by commas, or a mixure of the two.";

// What a web page's button says when no browser could be started: the
// address, to copy into one by hand.
inline std::string NoBrowserText(const std::string& url) {
    return "No web browser could be started. Open this address in your web browser:\r\n\r\n" + url;
}
