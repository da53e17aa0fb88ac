// The invite run's steps: minimize, wait (or, on a desktop that does not
// minimize, wait for the user to hand the keyboard to the viewer), then for
// each avatar name paste it
// into the viewer's search box, search, pick the avatar and walk the focus
// back; then the completion sound and the close or the message. The window's
// side (collecting names, disabling controls, the log's open and close) stays
// in TfrmMain::btnStartClick.
//
// Keys only ever go to the window that had the focus when typing began: a
// focus that moves elsewhere, or a cancel or close request, stops the run
// before its next key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/keysink.h"

class IKeyClock;
class IEventPump;
class TKeyboard;
class TSentLog;

// A run looks at most at this many items, avatar names or not.
constexpr int MaxNamesPerRun = 100;

// How long a run waits for the user to click into the viewer when the
// desktop did not minimize the program.
constexpr int HandoverSeconds = 30;

// How long a run waits for a modifier key (Shift, Ctrl, Alt, Super) that is
// held down when typing is about to start.
constexpr int ModifierWaitSeconds = 5;
enum class TInviteEnd {
    Completed,  // every item up to the limit was looked at
    Cancelled,  // the user restored or closed the window, or did not hand over the keyboard
    FocusMoved, // another window took the focus; the user was told
    NotStarted, // the focus was not on a program's window to type into; the user was told
    KeyFailed,  // the system did not take a key; the user was told
    LogFailed,  // a typed name could not be logged; the user was told
};

// Where a run stands, for the caption and the taskbar while the window is
// minimized.
enum class TRunPhase {
    Starting, // the wait after the minimize
    Handover, // waiting for the user to click into the viewer
    Typing,   // before each name, and once more when the last is done
};
struct TRunStanding {
    TRunPhase Phase = TRunPhase::Starting;
    int NamesDone = 0;  // typed and picked so far
    int NamesTotal = 0; // avatar names among the items the run looks at
    // What the run will still wait and type, in milliseconds of its clock:
    // its waits and key delays, the sound left out. A handover's own wait is
    // not known in advance and is not counted.
    uint64_t MsLeft = 0;
};

struct TInviteProgress;

// What the run needs of the program around it.
class IInviteHost {
public:
    virtual ~IInviteHost() = default;
    // Processes pending window messages, then says whether the user asked to cancel.
    virtual bool CheckCancel() = 0;
    // The cancel request as it stands, without processing messages; asked
    // before each key.
    virtual bool CancelPending() = 0;
    // Waits while processing messages; returns early on a cancel request.
    virtual void WaitSeconds(int seconds) = 0;
    virtual void MinimizeApplication() = 0;
    // Whether the window manager shows the program's window minimized
    // (iconic) now. Tiling desktops ignore the minimize and never say so.
    virtual bool ApplicationIconic() = 0;
    virtual void RestoreApplication() = 0;
    // A notice in the program's own window saying what the run waits for;
    // the empty text takes it away.
    virtual void ShowRunStatus(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    virtual void CloseMainWindow() = 0;
    // Replaces the clipboard's content; throws "Cannot open clipboard".
    virtual void PutOnClipboard(const std::string& text) = 0;
    // Plays to the end before returning.
    virtual void PlaySoundResource(const std::string& resourceName) = 0;
    // The program's own top-level window, as the key sink names windows.
    virtual TWindowId OwnWindow() = 0;
    // Told whenever the standing changes (see TRunStanding).
    virtual void RunStanding(const TRunStanding& standing) = 0;
    // Once, at every end but the user's own cancel, before the run's sound
    // and message: the end the user must learn of even without looking. A
    // handover that ran out or was undone comes as NotStarted.
    virtual void RunEnded(TInviteEnd end, const TInviteProgress& progress) = 0;
};

struct TInviteOptions {
    int SearchDelay = 4; // seconds
    bool OldViewer = false;
    // Paste each name as its user name ("ann.lee"), which the current
    // viewer's chooser matches exactly; old viewers get the name as given.
    bool TypeUserNames = true;
    bool PlaySound = true;
    std::string SoundName = "Alert (long)";
    bool AutoClose = false;
    // Page 1 gets the items left over back in its names box; page 2 only
    // names their count.
    bool LeftoverStaysInList = true;
};

// How far a run got; kept up to date as it goes, so it holds even when the
// run ends with an error.
struct TInviteProgress {
    // Items from the start of the list that are done with: typed up to their
    // pick, or skipped as no avatar name. The rest were not typed.
    size_t ItemsDone = 0;
    // Names whose pick keys went out (and were logged when logging is on).
    int NamesHandled = 0;
    // Those names, in order: a log that fails at its close may miss any of them.
    std::vector<std::string> Handled;
    // Avatar names among the items the run looks at.
    int NamesTotal = 0;
    // Names whose pick keys went out but whose log line failed, and why:
    // they are in ItemsDone, not in NamesHandled, and must not be lost.
    std::vector<std::string> Unlogged;
    std::string LogError;
    // Items among the done ones that held a character no avatar name holds
    // (a control character, "[", ":", "@" ...): left out, and named in the
    // run's message.
    size_t ItemsLeftOut = 0;
};

// Runs the steps over `items`. `log` is null when names are not logged (or
// the user chose to go on without the log). Keys go out through `keyboard`.
TInviteEnd RunInvite(const std::vector<std::string>& items, const TInviteOptions& options,
                     IInviteHost& host, TKeyboard& keyboard, TSentLog* log,
                     TInviteProgress& progress);

// How long one name takes, its waits and key delays, on an exact clock.
uint64_t NameDurationMs(const TInviteOptions& options);

// Nothing when `sink` can produce every key a run sends; otherwise the
// message that tells the user why nothing will be typed.
std::optional<std::string> MissingKeysMessage(IKeySink* sink);

// Waits `seconds` in 100 ms steps, processing messages after each and
// returning early once `cancelRequested` is set. Steps are measured from the
// start, so the sleeps' lateness does not add up over a long wait.
void WaitSecondsWith(int seconds, IKeyClock& clock, IEventPump& pump, const bool& cancelRequested);

// Waits up to `ms` (whole 100 ms steps) the same way, asking `done` after
// each step with the milliseconds waited so far; true as soon as it says so.
bool WaitUntil(uint32_t ms, IKeyClock& clock, IEventPump& pump,
               const std::function<bool(uint64_t elapsedMs)>& done);

extern const char* const NoNamesMessage;
// Why nothing was typed when the keyboard is with no program's window: the
// desktop, a panel, or Quillane itself.
extern const char* const NoProgramMessage;
