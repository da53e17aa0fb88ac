// The application object: title, and the standard error box for every
// exception that leaves an event handler.
#pragma once

#include <QApplication>

class IPrompts;

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    void SetPrompts(IPrompts* prompts) { Prompts = prompts; }
    // Shows the message in the standard error box; the program goes on.
    void ShowException(const char* message);

private:
    IPrompts* Prompts = nullptr;
};
