// The Import Names page's behaviour, shared by every front end: the clipboard
// poll that captures each newly copied text while the page is open, and the
// import of the captured names into the sent-names log. The page classes of
// the front ends draw it, forward their timer and button here and implement
// IImportView for it.
#pragma once

#include <functional>
#include <string>

#include "frontend/mainview.h"

struct TPlatform;
struct TSettings;

class IImportView {
public:
    virtual ~IImportView() = default;
    // The page's names box (mmClip), lines joined by "\n".
    virtual std::string ClipText() = 0;
    // Adds a captured text at the end of the box, as lines of their own.
    virtual void AppendClipText(const std::string& text) = 0;
    virtual void ClearClipText() = 0;
    // The poll's timer: (re)started with its period, or stopped.
    virtual void StartPollTimer(int periodMs) = 0;
    virtual void StopPollTimer() = 0;
    // The wait cursor while the import writes.
    virtual void ShowBusy(bool busy) = 0;
};

class TImportPage {
public:
    // `logFileName` gives the log's path, its folder made when missing.
    TImportPage(TPlatform& platform, IImportView& view, IMainPrompts& prompts,
                const TSettings& settings, std::function<std::string()> logFileName);

    // The page control opened this page (true) or shows another one: the poll
    // runs only while the page is open, and starts from what the clipboard
    // holds then, so text copied before is not captured.
    void PageShown(bool open);
    // The main window's page control shows `page`: open when it is this one.
    void MainPageShown(TMainPage page) { PageShown(page == TMainPage::Import); }
    bool IsOpen() const { return Open; }
    // The poll's settings changed: an open page follows them at once;
    // switching on starts from what the clipboard holds now.
    void PollSettingsChanged();
    // The poll timer's tick: a text that differs from the last one seen is
    // added to the box, with the capture sound.
    void PollTimerTick();
    // The Start button on this page: writes the avatar names of the box to
    // the log (whatever LogNames says) and tells how many really got there.
    // A log that cannot be opened or written is an error box with its path
    // and reason, and the names stay in the box.
    void ImportNames();

    const std::string& LastClipboardText() const { return LastText; }
    bool Polling() const { return PollRunning; }

private:
    int PollPeriodMs() const;
    void StartPoll();
    void StopPoll();

    TPlatform& Platform;
    IImportView& View;
    IMainPrompts& Prompts;
    const TSettings& Settings;
    std::function<std::string()> LogFileName;
    std::string LastText;
    bool Open = false;
    bool PollRunning = false;
};
