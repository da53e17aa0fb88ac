// The options dialog: the user settings on four pages. It keeps no state of
// its own; the caller shows the settings in it before it opens, and reads
// them back when it closes with "Apply".
#pragma once

#include <QDialog>
#include <string>

namespace Ui {
class TfrmOptions;
}
class IUrlOpener;
struct TSettings;

class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    // `urls` opens the maker's website from the link.
    explicit TfrmOptions(IUrlOpener& urls, QWidget* parent = nullptr);
    ~TfrmOptions() override;

    // Every setting the dialog offers, shown in its control.
    void ShowSettings(const TSettings& settings);
    // What the controls show, back into `settings`. A delay or poll box that
    // shows no entry (a typed text) keeps the stored value: 0 seconds would
    // make the run pick before the viewer has searched.
    void ReadSettings(TSettings& settings) const;

    // Handlers.
    void FormShow();
    void Label4Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui::TfrmOptions* ui;
    IUrlOpener& Urls;
};
