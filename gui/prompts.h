// Message boxes and modal dialogs behind one interface, so window tests can
// answer them without a person.
#pragma once

#include <string>

#include "frontend/boxes.h"
#include "frontend/mainview.h"

class QDialog;
class QWidget;

class IPrompts {
public:
    virtual ~IPrompts() = default;
    // The confirmation box: title "Confirm", question icon, Yes and No. True for Yes.
    virtual bool Confirm(QWidget* parent, const std::string& text) = 0;
    // The same box with No as the default answer, for a risky choice.
    virtual bool ConfirmNo(QWidget* parent, const std::string& text) = 0;
    // The information box with an OK button.
    virtual void Inform(QWidget* parent, const std::string& text) = 0;
    // The application's standard error box: title "Quillane", error icon, OK.
    virtual void Error(QWidget* parent, const std::string& text) = 0;
    // Shows a dialog modally and returns its result code.
    virtual int Exec(QDialog& dialog) = 0;
};

// The real boxes (QMessageBox, showing their text as plain text, and QDialog::exec).
class TWidgetPrompts : public IPrompts {
public:
    bool Confirm(QWidget* parent, const std::string& text) override;
    bool ConfirmNo(QWidget* parent, const std::string& text) override;
    void Inform(QWidget* parent, const std::string& text) override;
    void Error(QWidget* parent, const std::string& text) override;
    int Exec(QDialog& dialog) override;
};

// The boxes of `prompts` over one window, as the shared window logic asks for them.
class TWindowPrompts : public IMainPrompts {
public:
    TWindowPrompts(IPrompts& prompts, QWidget* window) : Prompts(prompts), Window(window) {}
    bool Confirm(const std::string& text) override { return Prompts.Confirm(Window, text); }
    bool ConfirmNo(const std::string& text) override { return Prompts.ConfirmNo(Window, text); }
    void Inform(const std::string& text) override { Prompts.Inform(Window, text); }
    void Error(const std::string& text) override { Prompts.Error(Window, text); }

private:
    IPrompts& Prompts;
    QWidget* Window;
};
