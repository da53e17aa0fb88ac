// The hourglass while the program works without returning to the event loop,
// restored on every way out.
#pragma once

#include <QCursor>
#include <QGuiApplication>

class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { Restore(); }
    // Early, before a message box the user should not wait at with an hourglass.
    void Restore() {
        if (Active)
            QGuiApplication::restoreOverrideCursor();
        Active = false;
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool Active = true;
};
