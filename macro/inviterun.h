// The invite run's steps: minimize, wait, then for each avatar name paste it
// into the viewer's search box, search, pick the avatar and walk the focus
// back; then the completion sound and the close or the message. The window's
// side (collecting names, disabling controls, the log's open and close) stays
// in TfrmMain::btnStartClick.
#pragma once

#include <string>
#include <vector>

class IKeyClock;
class IEventPump;
class TSentLog;

// A run looks at most at this many items, avatar names or not.
constexpr int MaxNamesPerRun = 100;

// What the run needs of the program around it.
class IInviteHost {
public:
    virtual ~IInviteHost() = default;
    // Processes pending window messages, then says whether the user asked to cancel.
    virtual bool CheckCancel() = 0;
    // Waits while processing messages; returns early on a cancel request.
    virtual void WaitSeconds(int seconds) = 0;
    virtual void MinimizeApplication() = 0;
    virtual void RestoreApplication() = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    virtual void CloseMainWindow() = 0;
    // Replaces the clipboard's content; throws "Cannot open clipboard".
    virtual void PutOnClipboard(const std::string& text) = 0;
    // Plays to the end before returning.
    virtual void PlaySoundResource(const std::string& resourceName) = 0;
};

struct TInviteOptions {
    int SearchDelay = 4; // seconds
    bool OldViewer = false;
    bool PlaySound = true;
    std::string SoundName = "Alert (long)";
    bool AutoClose = false;
};

enum class TInviteEnd { Completed, Cancelled };

// Runs the steps over `items`. `log` is null when names are not logged (or
// the log could not be opened). Keys go out through the keystroke module.
TInviteEnd RunInvite(const std::vector<std::string>& items, const TInviteOptions& options,
                     IInviteHost& host, TSentLog* log);

// Waits `seconds` in 100 ms steps, processing messages after each and
// returning early once `cancelRequested` is set. Steps are measured from the
// start, so the sleeps' lateness does not add up over a long wait.
void WaitSecondsWith(int seconds, IKeyClock& clock, IEventPump& pump, const bool& cancelRequested);

extern const char* const NoNamesMessage;
