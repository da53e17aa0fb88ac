// The dialogs of the Win32 front end. Each is created for one use, shown
// modally and freed by its caller on every way out; results are read back
// only when it ends with OK.
#pragma once

#include <string>
#include <vector>

#include "core/settings.h"
#include "win32/formruntime.h"
#include "xls/xlsread.h"

class IMainPrompts;
class ISoundPlayer;
class IUrlOpener;

// The user agreement: no close box, centred on its owner; its answer is its
// modal result, mrYes for "I Agree" and mrNo for "I Don't Agree".
class TfrmAgreement : public TWin32Window {
public:
    explicit TfrmAgreement(HWND owner);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The options dialog: the settings on four pages; "Apply" ends it with mrOk,
// "Cancel", Escape and the close box with mrCancel.
class TfrmOptions : public TWin32Window {
public:
    // `urls` opens the maker's website from the link.
    TfrmOptions(HWND owner, IUrlOpener& urls);
    // FormShow: opens on the "Macro" page.
    int ShowModal();

    // Shows the fourteen user settings in their controls.
    void WriteSettings(const TSettings& settings);
    // Reads them back. A delay or poll box that shows no entry of its list
    // keeps the stored value: 0 seconds would make the run pick too early.
    void ReadSettings(TSettings& settings) const;

    void Label4Click();

private:
    void SetChecked(int row, bool checked);
    bool Checked(int row) const;
    void SetEntry(int row, int index);
    // The entry whose text the box shows (exact, case-sensitive); -1 for none.
    int ChosenEntry(int row) const;
    std::string Text(int row) const;
    IUrlOpener& Urls;
};

// The load dialog: half a second after it is shown it loads a transactions
// file into the caller's batch list, reporting each step, then closes itself
// or waits for "&Close". Ends with mrOk after a completed load.
class TfrmLoadSpreadsheet : public TWin32Window {
public:
    TfrmLoadSpreadsheet(HWND owner, ISoundPlayer& sound, IMainPrompts& prompts);

    // Set by the caller before showing.
    std::string SpreadsheetFile;
    std::string LogFile;
    // The caller's list, not owned; replaced only when a load completes.
    std::vector<std::string>* Batches = nullptr;
    int BatchSize = 0; // 0 or less becomes the default
    std::string SoundResource;

    bool CloseWhenLoaded() const;
    void SetCloseWhenLoaded(bool value);
    bool PlaySoundWhenLoaded() const;
    void SetPlaySoundWhenLoaded(bool value);

    int ShowModal();

    // Handlers.
    void lbOptionsClick();
    void btnCloseClick();
    void oTimerTimer();
    // Runs pending window messages, then tells whether the user cancelled.
    bool CheckLoadCancel();

    bool Cancelled = false;
    bool OptionsShown = false;
    TXLSRead oExcel;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowOptions(bool show);
    ISoundPlayer& Sound;
    IMainPrompts& Prompts;
    int CloseResult = mrCancel;
    int FullHeight = 0;
    bool Loading = false;
    // A result asked for during the load; the dialog ends with it once the
    // load has returned.
    int PendingResult = mrNone;
};
