// The dialogs of the Win32 front end. Each is created for one use, shown
// modally and freed by its caller on every way out.
#pragma once

#include "win32/formruntime.h"

// The user agreement: no close box, centred on its owner; its answer is its
// modal result, mrYes for "I Agree" and mrNo for "I Don't Agree".
class TfrmAgreement : public TWin32Window {
public:
    explicit TfrmAgreement(HWND owner);
};

// The options dialog: the settings on four pages; "Apply" ends it with mrOk,
// "Cancel", Escape and the close box with mrCancel.
class TfrmOptions : public TWin32Window {
public:
    explicit TfrmOptions(HWND owner);
    // Opens on the first page.
    int ShowModal();
};

// The load dialog: progress lines, a progress bar and Cancel.
class TfrmLoadSpreadsheet : public TWin32Window {
public:
    explicit TfrmLoadSpreadsheet(HWND owner);
};
