// The message boxes of the Win32 front end.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

#include "frontend/mainview.h"

// MessageBoxW over the active window of the program (a dialog while one is
// open), else over `Owner`. Texts are the program's 8-bit text.
class TWin32Prompts : public IMainPrompts {
public:
    HWND Owner = nullptr;
    // Another Quillane is typing into the viewer: the boxes show without
    // becoming active, so they neither take the keyboard from the viewer nor
    // become the window that run would take for its target. They still take
    // clicks.
    bool KeepOffKeyboard = false;
    bool Confirm(const std::string& text) override;
    bool ConfirmNo(const std::string& text) override;
    void Inform(const std::string& text) override;
    void Error(const std::string& text) override;

private:
    HWND BoxOwner() const;
};
