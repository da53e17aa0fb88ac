// The options dialog: the user settings on four pages. It keeps no state of
// its own; the caller shows the settings in it before it opens, and reads
// them back when it closes with "Apply". Which control shows which setting,
// and how, is shared with the other front ends (frontend/optionsdialog.h);
// this class is its Qt view.
#pragma once

#include <QDialog>
#include <string>

#include "frontend/optionsdialog.h"

namespace Ui {
class TfrmOptions;
}
class IPrompts;
class IUrlOpener;

class TfrmOptions : public QDialog, public IOptionsDialog {
    Q_OBJECT
public:
    // `urls` opens the maker's website from the link.
    explicit TfrmOptions(IUrlOpener& urls, QWidget* parent = nullptr);
    ~TfrmOptions() override;

    // Every setting the dialog offers, shown in its control, and read back.
    void ShowSettings(const TSettings& settings) { ::ShowSettings(*this, settings); }
    void ReadSettings(TSettings& settings) const { ::ReadSettings(*this, settings); }

    // Shows the dialog through these prompts (so tests can answer it), or
    // by itself when null.
    IPrompts* Prompts = nullptr;

    // The view the shared logic works through.
    bool Checked(const char* control) const override;
    void SetChecked(const char* control, bool checked) override;
    int ChosenEntry(const char* control) const override;
    void SetEntry(const char* control, int index) override;
    std::string Text(const char* control) const override;
    bool Apply() override;

    // Handlers.
    void FormShow();
    void Label4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TfrmOptions* ui;
    IUrlOpener& Urls;
};
