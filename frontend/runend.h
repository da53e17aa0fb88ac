// How a Start button's run ended, as a program started with "autoclose"
// reports it: one exit status, and on standard error the text of the box
// that told the user, with the items that were not typed. A script that
// started the program learns from these alone.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/platform.h"

// Page 1 after a run that set out to type: the line above Start says how
// far it got.
struct TRunResult {
    std::vector<std::string> Names; // the run's items, as the box held them
    int NamesTyped = 0;
    size_t ItemsLeft = 0;
    bool EndedEarly = false; // stopped, cancelled or failed
};

struct TRunReport {
    // The box that ended the run; empty when none came up.
    std::string Message;
    // Items not typed, in their order.
    std::vector<std::string> NotTyped;
    size_t Items = 0; // all items of the run
    // Names typed whose log line is (or may be) missing, and why.
    std::vector<std::string> NotLogged;
    std::string LogError;
    // Nothing was typed because the run could not start (another run, a
    // held key, no focus, the user's No); always a failure, even without items.
    bool Refused = false;
    // A page-1 run that began; shown once the run is over.
    std::optional<TRunResult> PageOne;
};

// 0 when every item was typed (and logged, where logging was on);
// ExitNamesNotLogged when a typed name is missing from the log, else
// ExitItemsLeft when items were left or the run was refused.
[[nodiscard]] int RunExitStatus(const TRunReport& report);

// What goes to standard error: the box's text, the names missing from the
// log, the items not typed one per line; empty for a run that typed all.
[[nodiscard]] std::string RunEndText(const TRunReport& report);

// The message of a second run while one is going on.
extern const char* const AnotherRunMessage;

// Holds the session's run lock for one run or one import; released on every
// way out. A platform without a lock (some tests) never refuses.
class TRunLockHold {
public:
    explicit TRunLockHold(IRunLock* lock) : Lock(lock), HeldLock(!lock || lock->TryLock()) {}
    ~TRunLockHold() {
        if (Lock && HeldLock)
            Lock->Unlock();
    }
    TRunLockHold(const TRunLockHold&) = delete;
    TRunLockHold& operator=(const TRunLockHold&) = delete;
    // False: another Quillane holds it.
    bool Held() const { return HeldLock; }

private:
    IRunLock* Lock;
    bool HeldLock;
};
