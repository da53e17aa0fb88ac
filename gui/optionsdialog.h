// The options dialog: the user settings on four pages. It keeps no state of
// its own; the caller writes each setting in through its setter before
// showing it, and reads them back when it closes with "Apply".
#pragma once

#include <QDialog>
#include <string>

namespace Ui {
class TfrmOptions;
}
class IUrlOpener;

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    // `urls` opens the maker's website from the link.
    explicit TfrmOptions(IUrlOpener& urls, QWidget* parent = nullptr);
    ~TfrmOptions() override;
    Ui::TfrmOptions* ui;

    void SetMacroPlaySound(bool value);
    bool MacroPlaySound() const;
    void SetMacroSoundName(const std::string& value);
    std::string MacroSoundName() const;
    void SetSearchDelay(int seconds);
    int SearchDelay() const;
    void SetLogNames(bool value);
    bool LogNames() const;
    void SetOldViewer(bool value);
    bool OldViewer() const;
    void SetSpreadsheetAutoClose(bool value);
    bool SpreadsheetAutoClose() const;
    void SetSpreadsheetPlaySound(bool value);
    bool SpreadsheetPlaySound() const;
    void SetSpreadsheetSoundName(const std::string& value);
    std::string SpreadsheetSoundName() const;
    void SetBatchSize(int names);
    int BatchSize() const;
    void SetImportAutoPaste(bool value);
    bool ImportAutoPaste() const;
    void SetImportPlaySound(bool value);
    bool ImportPlaySound() const;
    void SetImportSoundName(const std::string& value);
    std::string ImportSoundName() const;
    void SetPollInterval(int seconds);
    int PollInterval() const;
    void SetCheckForUpdates(bool value);
    bool CheckForUpdates() const;

    // Handlers.
    void FormShow();
    void Label4Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IUrlOpener& Urls;
};
