// Recording fakes of the platform services, for window and run tests.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <deque>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/prompts.h"
#include "support/platformfakes.h"

// Answers boxes from a script and records what was shown.
class TFakePrompts : public IPrompts {
public:
    struct Shown {
        std::string kind; // "confirm", "inform", "error", "dialog"
        std::string text; // box text, or the dialog's object name
    };
    std::vector<Shown> Log;
    std::deque<bool> ConfirmAnswers; // Yes when empty
    // Runs the dialog while it is "modal" and returns its result; by default
    // the dialog is just rejected.
    std::function<int(QDialog&)> OnExec;

    bool Confirm(QWidget*, const std::string& text) override {
        Log.push_back({"confirm", text});
        if (ConfirmAnswers.empty())
            return true;
        const bool answer = ConfirmAnswers.front();
        ConfirmAnswers.pop_front();
        return answer;
    }
    // Answers No unless a test queued Yes in ConfirmAnswers.
    bool ConfirmNo(QWidget*, const std::string& text) override {
        Log.push_back({"confirm-no", text});
        if (ConfirmAnswers.empty())
            return false;
        const bool answer = ConfirmAnswers.front();
        ConfirmAnswers.pop_front();
        return answer;
    }
    void Inform(QWidget*, const std::string& text) override { Log.push_back({"inform", text}); }
    // Runs while an error box is "open", as the box's own message loop would.
    std::function<void()> OnError;
    void Error(QWidget*, const std::string& text) override {
        Log.push_back({"error", ErrorBoxText(text)});
        if (OnError)
            OnError();
    }
    int Exec(QDialog& dialog) override {
        Log.push_back({"dialog", dialog.objectName().toStdString()});
        return OnExec ? OnExec(dialog) : QDialog::Rejected;
    }
};

// The fakes above, whose event pump runs Qt's events on each turn.
struct TFakePlatform : TFakeServices {
    TFakePlatform() {
        Pump->OnProcess = [] { QCoreApplication::processEvents(); };
    }
};
