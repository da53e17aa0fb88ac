/*
 * Shows questions, notices and errors as modal boxes, each owned by the window BoxOwner picks at
 * that moment.
 */
#include "win32/prompts.h"

#include "win32/formruntime.h"

HWND TWin32Prompts::BoxOwner() const {
    // Null when the calling thread has no active window.
    HWND active = GetActiveWindow();
    return active ? active : Owner;
}

bool TWin32Prompts::Confirm(const std::string& text) {
    return MessageBoxW(BoxOwner(), ToWide(text).c_str(), L"Confirm", MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

// Makes No the default button, so Enter alone answers false.
bool TWin32Prompts::ConfirmNo(const std::string& text) {
    return MessageBoxW(BoxOwner(), ToWide(text).c_str(), L"Confirm",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TWin32Prompts::Inform(const std::string& text) {
    MessageBoxW(BoxOwner(), ToWide(text).c_str(), L"Information", MB_OK | MB_ICONINFORMATION);
}

void TWin32Prompts::Error(const std::string& text) {
    ShowErrorBox(BoxOwner(), text);
}
