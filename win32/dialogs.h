// The dialogs of the Win32 front end. Each is created for one use, shown
// modally and freed by its caller on every way out; results are read back
// only when it ends with OK.
#pragma once

#include <string>
#include <vector>

#include "core/settings.h"
#include "frontend/loaddialog.h"
#include "frontend/mainview.h"
#include "frontend/optionsdialog.h"
#include "win32/formruntime.h"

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
// "Cancel", Escape and the close box with mrCancel. Which control shows which
// setting, and how, is shared (frontend/optionsdialog.h); this class is its
// Win32 view.
class TfrmOptions : public TWin32Window, public IOptionsDialog {
public:
    // `urls` opens the maker's website from the link.
    TfrmOptions(HWND owner, IUrlOpener& urls);
    // FormShow: opens on the "Macro" page.
    int ShowModal();

    // The user settings shown in their controls, and read back.
    void WriteSettings(const TSettings& settings) { ::ShowSettings(*this, settings); }
    void ReadSettings(TSettings& settings) const { ::ReadSettings(*this, settings); }

    void Label4Click();

    // The view the shared logic works through.
    bool Checked(const char* control) const override;
    void SetChecked(const char* control, bool checked) override;
    int ChosenEntry(const char* control) const override;
    void SetEntry(const char* control, int index) override;
    std::string Text(const char* control) const override;
    bool Apply() override { return ShowModal() == mrOk; }

private:
    // The row of a control of the options table, by its name.
    int RowNamed(const char* control) const;
    IUrlOpener& Urls;
};

// The load dialog: half a second after it is shown it loads a transactions
// file into the caller's batch list, reporting each step, then closes itself
// or waits for "&Close". Ends with mrOk after a completed load. Its behaviour
// lives in TLoadDialogLogic (frontend/); this class is its Win32 view.
class TfrmLoadSpreadsheet : public TWin32Window, public ILoadDialogView {
public:
    // The dialog reads the file through `cells`.
    TfrmLoadSpreadsheet(HWND owner, ISoundPlayer& sound, IMainPrompts& prompts, ICellSource& cells);

    // The dialog's state and behaviour.
    TLoadDialogLogic Logic;

    // Set by the caller before showing.
    std::string& SpreadsheetFile = Logic.SpreadsheetFile;
    std::string& LogFile = Logic.LogFile;
    // The caller's list, not owned; replaced only when a load completes.
    std::vector<std::string>*& Batches = Logic.Batches;
    int& BatchSize = Logic.BatchSize; // 0 or less becomes the default
    std::string& SoundResource = Logic.SoundResource;

    bool CloseWhenLoaded() const override;
    void SetCloseWhenLoaded(bool value);
    bool PlaySoundWhenLoaded() const override;
    void SetPlaySoundWhenLoaded(bool value);

    int ShowModal();

    // Handlers.
    void FormShow() { Logic.FormShow(); }
    void lbOptionsClick() { Logic.lbOptionsClick(); }
    void btnCloseClick() { Logic.btnCloseClick(); }
    void oTimerTimer() { Logic.oTimerTimer(); }
    // Runs pending window messages, then tells whether the user cancelled.
    bool CheckLoadCancel() { return Logic.CheckLoadCancel(); }

    // The view the logic works through.
    int DialogHeight() override;
    void SetDialogHeight(int height) override;
    void SetOptionsCaption(const std::string& text) override;
    void SetCloseCaption(const std::string& text) override;
    void FocusClose() override;
    void StartTimer(int milliseconds) override;
    void StopTimer() override;
    void SetBusyCursor(bool busy) override;
    void ProcessPendingMessages() override { ::ProcessPendingMessages(); }
    void EndDialog(TLoadResult result) override {
        ModalResult = result == TLoadResult::Ok ? mrOk : mrCancel;
    }
    void ShowError(const std::string& text) override { Prompts.Error(text); }
    void AddProgressLine(const std::string& line) override;
    void SetProgressRange(int maximum) override;
    void SetProgressPosition(int position) override;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    IMainPrompts& Prompts;
    bool Busy = false;
};
