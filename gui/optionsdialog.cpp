#include "gui/optionsdialog.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLabel>

#include "core/optionsmap.h"
#include "core/settings.h"
#include "core/webaddresses.h"
#include "gui/clickfilter.h"
#include "gui/fittexts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_options.h"

namespace {

// The delay and poll boxes are editable, so what counts is the entry their
// text shows: a typed text that is no entry chooses none, and a typed entry
// text chooses that entry.
int ChosenEntry(const QComboBox* box) {
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// How a setting shows in the dialog: a check box, or a fixed list whose
// entries map to values as core/optionsmap.h says.
enum class TShownAs { Check, Sound, SearchDelay, PollInterval, BatchSize };

// A setting the dialog offers, and the object name of its control.
struct TOptionControl {
    const TSettingField& Setting;
    const char* Control;
    TShownAs As;
};

// Every setting the dialog offers once; where each lives in the file, its
// default and its range come from the settings table.
const std::vector<TOptionControl>& OptionControls() {
    using S = TSettings;
    using A = TShownAs;
    static const std::vector<TOptionControl> rows = {
        {SettingFor(&S::MacroPlaySound), "cbMacroPlaySound", A::Check},
        {SettingFor(&S::MacroSoundName), "cbMacroSoundName", A::Sound},
        {SettingFor(&S::SearchDelay), "cbDurations", A::SearchDelay},
        {SettingFor(&S::LogNames), "cbLogNames", A::Check},
        {SettingFor(&S::OldViewer), "cbOldViewer", A::Check},
        {SettingFor(&S::SpreadsheetAutoClose), "cbSpreadsheetAutoClose", A::Check},
        {SettingFor(&S::SpreadsheetPlaySound), "cbSpreadsheetPlaySound", A::Check},
        {SettingFor(&S::SpreadsheetSoundName), "cbSpreadsheetSoundName", A::Sound},
        {SettingFor(&S::BatchSize), "cbSpreadsheetBatchSize", A::BatchSize},
        {SettingFor(&S::ImportAutoPaste), "cbImportAutoPaste", A::Check},
        {SettingFor(&S::ImportPlaySound), "cbImportPlaySound", A::Check},
        {SettingFor(&S::ImportSoundName), "cbImportSoundName", A::Sound},
        {SettingFor(&S::PollInterval), "cbImportPollInterval", A::PollInterval},
        {SettingFor(&S::CheckForUpdates), "cbCheckForUpdates", A::Check},
    };
    return rows;
}

template <typename T> T* Control(const QWidget& dialog, const char* name) {
    T* control = dialog.findChild<T*>(name);
    // A renamed control is a programming error, not something to skip.
    if (!control)
        throw std::logic_error(std::string("The options dialog has no control ") + name);
    return control;
}

} // namespace

TfrmOptions::TfrmOptions(IUrlOpener& urls, QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmOptions), Urls(urls) {
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    ui->setupUi(this);
    // A fixed dialog border with only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(417, 290);
    ui->Label4->setText(MakerWebsiteCaption);
    OnLeftClick(ui->Label4, [this] { Label4Click(); });
    // The gap between box and caption of the layout's platform, so the
    // captions fit their drawn widths. Set on each box: a sheet on the dialog
    // would replace the dialog's font.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        box->setStyleSheet("QCheckBox { spacing: 3px; }");
    // "Apply" and "Cancel" close the dialog; Escape and the close box cancel.
    connect(ui->btnApply, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmOptions::~TfrmOptions() {
    delete ui;
}

void TfrmOptions::showEvent(QShowEvent* event) {
    // Centred on its owner, whatever the window manager would choose.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    // Here the pages are laid out and the captions polished.
    FitFixedTexts(this, ui->Label4);
    FormShow();
    QDialog::showEvent(event);
}

void TfrmOptions::FormShow() {
    ui->pcOptions->setCurrentWidget(ui->tsMacro);
}

void TfrmOptions::Label4Click() {
    Urls.Open(MakerWebsiteUrl);
}

void TfrmOptions::ShowSettings(const TSettings& s) {
    for (const TOptionControl& row : OptionControls()) {
        const TSettingField& f = row.Setting;
        switch (row.As) {
        case TShownAs::Check:
            Control<QCheckBox>(*this, row.Control)->setChecked(s.*f.Flag);
            break;
        case TShownAs::Sound:
            // An unknown name shows the sound that plays for it.
            Control<QComboBox>(*this, row.Control)
                ->setCurrentIndex(SoundEntryIndex(s.*f.Text, f.DefaultText));
            break;
        case TShownAs::SearchDelay:
            Control<QComboBox>(*this, row.Control)
                ->setCurrentIndex(SearchDelayEntryIndex(s.*f.Number));
            break;
        case TShownAs::PollInterval:
            Control<QComboBox>(*this, row.Control)
                ->setCurrentIndex(PollIntervalEntryIndex(s.*f.Number));
            break;
        case TShownAs::BatchSize:
            Control<QComboBox>(*this, row.Control)
                ->setCurrentIndex(BatchSizeEntryIndex(s.*f.Number));
            break;
        }
    }
}

void TfrmOptions::ReadSettings(TSettings& s) const {
    for (const TOptionControl& row : OptionControls()) {
        const TSettingField& f = row.Setting;
        switch (row.As) {
        case TShownAs::Check:
            s.*f.Flag = Control<QCheckBox>(*this, row.Control)->isChecked();
            break;
        case TShownAs::Sound:
            // A typed name is kept as typed; loading brings it into range.
            s.*f.Text = FromQ(Control<QComboBox>(*this, row.Control)->currentText());
            break;
        case TShownAs::SearchDelay:
        case TShownAs::PollInterval:
            if (const int seconds =
                    SecondsFromEntryIndex(ChosenEntry(Control<QComboBox>(*this, row.Control)));
                seconds > 0)
                s.*f.Number = seconds;
            break;
        case TShownAs::BatchSize:
            s.*f.Number =
                BatchSizeFromText(FromQ(Control<QComboBox>(*this, row.Control)->currentText()));
            break;
        }
    }
}
