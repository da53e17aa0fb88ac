#include "gui/optionsdialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>

#include "core/optionsmap.h"
#include "core/webaddresses.h"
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

// The layout's widths were drawn for a narrower face than the desktop may
// have: a caption that would be cut off gets the width its text needs, as far
// as its page allows. Places stay as drawn.
void FitCaptions(QWidget* dialog, QLabel* link) {
    // The link keeps its right edge, whatever the length of the address.
    const int linkRight = link->geometry().right();
    const int linkWidth = std::max(link->width(), link->sizeHint().width());
    link->setGeometry(linkRight + 1 - linkWidth, link->y(), linkWidth, link->height());
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (w == link)
            continue;
        const auto* label = qobject_cast<QLabel*>(w);
        if (!qobject_cast<QCheckBox*>(w) && !(label && !label->wordWrap()))
            continue;
        const int limit = w->parentWidget()->width() - w->x();
        const int wanted = std::min(w->sizeHint().width(), limit);
        if (wanted > w->width())
            w->resize(wanted, w->height());
    }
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
    ui->Label4->installEventFilter(this);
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
    FitCaptions(this, ui->Label4);
    FormShow();
    QDialog::showEvent(event);
}

void TfrmOptions::FormShow() {
    ui->pcOptions->setCurrentWidget(ui->tsMacro);
}

void TfrmOptions::Label4Click() {
    Urls.Open(MakerWebsiteUrl);
}

bool TfrmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->Label4 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label4Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmOptions::SetMacroPlaySound(bool value) {
    ui->cbMacroPlaySound->setChecked(value);
}
bool TfrmOptions::MacroPlaySound() const {
    return ui->cbMacroPlaySound->isChecked();
}

void TfrmOptions::SetMacroSoundName(const std::string& value) {
    ui->cbMacroSoundName->setCurrentIndex(SoundEntryIndex(value, "Alert (long)"));
}
std::string TfrmOptions::MacroSoundName() const {
    return FromQ(ui->cbMacroSoundName->currentText());
}

void TfrmOptions::SetSearchDelay(int seconds) {
    ui->cbDurations->setCurrentIndex(SearchDelayEntryIndex(seconds));
}
int TfrmOptions::SearchDelay() const {
    return SecondsFromEntryIndex(ChosenEntry(ui->cbDurations));
}

void TfrmOptions::SetLogNames(bool value) {
    ui->cbLogNames->setChecked(value);
}
bool TfrmOptions::LogNames() const {
    return ui->cbLogNames->isChecked();
}

void TfrmOptions::SetOldViewer(bool value) {
    ui->cbOldViewer->setChecked(value);
}
bool TfrmOptions::OldViewer() const {
    return ui->cbOldViewer->isChecked();
}

void TfrmOptions::SetSpreadsheetAutoClose(bool value) {
    ui->cbSpreadsheetAutoClose->setChecked(value);
}
bool TfrmOptions::SpreadsheetAutoClose() const {
    return ui->cbSpreadsheetAutoClose->isChecked();
}

void TfrmOptions::SetSpreadsheetPlaySound(bool value) {
    ui->cbSpreadsheetPlaySound->setChecked(value);
}
bool TfrmOptions::SpreadsheetPlaySound() const {
    return ui->cbSpreadsheetPlaySound->isChecked();
}

void TfrmOptions::SetSpreadsheetSoundName(const std::string& value) {
    ui->cbSpreadsheetSoundName->setCurrentIndex(SoundEntryIndex(value, "Alert (long)"));
}
std::string TfrmOptions::SpreadsheetSoundName() const {
    return FromQ(ui->cbSpreadsheetSoundName->currentText());
}

void TfrmOptions::SetBatchSize(int names) {
    ui->cbSpreadsheetBatchSize->setCurrentIndex(BatchSizeEntryIndex(names));
}
int TfrmOptions::BatchSize() const {
    return BatchSizeFromText(FromQ(ui->cbSpreadsheetBatchSize->currentText()));
}

void TfrmOptions::SetImportAutoPaste(bool value) {
    ui->cbImportAutoPaste->setChecked(value);
}
bool TfrmOptions::ImportAutoPaste() const {
    return ui->cbImportAutoPaste->isChecked();
}

void TfrmOptions::SetImportPlaySound(bool value) {
    ui->cbImportPlaySound->setChecked(value);
}
bool TfrmOptions::ImportPlaySound() const {
    return ui->cbImportPlaySound->isChecked();
}

void TfrmOptions::SetImportSoundName(const std::string& value) {
    ui->cbImportSoundName->setCurrentIndex(SoundEntryIndex(value, "Alert (short)"));
}
std::string TfrmOptions::ImportSoundName() const {
    return FromQ(ui->cbImportSoundName->currentText());
}

void TfrmOptions::SetPollInterval(int seconds) {
    ui->cbImportPollInterval->setCurrentIndex(PollIntervalEntryIndex(seconds));
}
int TfrmOptions::PollInterval() const {
    return SecondsFromEntryIndex(ChosenEntry(ui->cbImportPollInterval));
}

void TfrmOptions::SetCheckForUpdates(bool value) {
    ui->cbCheckForUpdates->setChecked(value);
}
bool TfrmOptions::CheckForUpdates() const {
    return ui->cbCheckForUpdates->isChecked();
}
