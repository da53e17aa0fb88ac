#include "gui/loadspreadsheet.h"
#include "services/keyclock.h"

#include <QKeyEvent>
#include <string>

#include "gui/agreement.h"
#include "gui/clickfilter.h"
#include "gui/fittexts.h"
#include "gui/prompts.h"
#include "platform/text.h"
#include "ui_loadspreadsheet.h"

TfrmLoadSpreadsheet::TfrmLoadSpreadsheet(ISoundPlayer& sound, IEventPump& pump, IPrompts& prompts,
                                         ICellSource& cells, QWidget* parent)
    : QDialog(parent), Logic(*this, sound, cells), ui(new Ui::TfrmLoadSpreadsheet), Pump(pump),
      Prompts(prompts) {
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    ui->setupUi(this);
    // A fixed dialog border with no title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(267, 239);

    oTimer.setSingleShot(true);
    connect(&oTimer, &QTimer::timeout, this, [this] { oTimerTimer(); });
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    OnLeftClick(ui->lbOptions, [this] { lbOptionsClick(); });
}

TfrmLoadSpreadsheet::~TfrmLoadSpreadsheet() {
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

bool TfrmLoadSpreadsheet::CloseWhenLoaded() const {
    return ui->cbAutoClose->isChecked();
}
void TfrmLoadSpreadsheet::SetCloseWhenLoaded(bool value) {
    ui->cbAutoClose->setChecked(value);
}
bool TfrmLoadSpreadsheet::PlaySoundWhenLoaded() const {
    return ui->cbPlaySound->isChecked();
}
void TfrmLoadSpreadsheet::SetPlaySoundWhenLoaded(bool value) {
    ui->cbPlaySound->setChecked(value);
}

int TfrmLoadSpreadsheet::btnCloseModalResult() const {
    // Must map results as EndDialog does: Ok gives mrOk, everything else mrCancel.
    return Logic.CloseResult() == TLoadResult::Ok ? mrOk : mrCancel;
}

void TfrmLoadSpreadsheet::keyPressEvent(QKeyEvent* event) {
    if (!EnterPressesFocusedButton(*this, *event))
        QDialog::keyPressEvent(event);
}

void TfrmLoadSpreadsheet::showEvent(QShowEvent* event) {
    // Qt sends a show event at every showing; the flag keeps placement, fitting and FormShow to
    // the first.
    if (!Shown) {
        Shown = true;
        // Centred on its owner at full height, as the layout was drawn; the
        // options strip then folds away below.
        if (QWidget* owner = parentWidget())
            move(owner->frameGeometry().center() - rect().center());
        // Before FormShow, while the dialog has its full height: a text box can grow only as far
        // as its parent's edge.
        FitFixedTexts(this);
        FormShow();
    }
    QDialog::showEvent(event);
}

void TfrmLoadSpreadsheet::SetOptionsCaption(const std::string& text) {
    ui->lbOptions->setText(ToQ(text));
}

void TfrmLoadSpreadsheet::SetCloseCaption(const std::string& text) {
    ui->btnClose->setText(ToQ(text));
}

void TfrmLoadSpreadsheet::FocusClose() {
    ui->btnClose->setFocus();
}

void TfrmLoadSpreadsheet::StartTimer(int milliseconds) {
    oTimer.setInterval(milliseconds);
    // Starting a running timer restarts its wait, so two quick calls still give one oTimerTimer.
    oTimer.start();
}

void TfrmLoadSpreadsheet::ProcessPendingMessages() {
    // Handlers such as btnCloseClick can run inside this call, before the load has returned.
    Pump.ProcessPendingEvents();
}

void TfrmLoadSpreadsheet::EndDialog(TLoadResult result) {
    // Cancel goes through done() too, since reject() is overridden to do nothing.
    done(result == TLoadResult::Ok ? mrOk : mrCancel);
}

void TfrmLoadSpreadsheet::ShowError(const std::string& text) {
    Prompts.Error(this, text);
}

void TfrmLoadSpreadsheet::AddProgressLine(const std::string& line) {
    ui->mmProgress->appendPlainText(ToQ(line));
}

void TfrmLoadSpreadsheet::SetProgressRange(int maximum) {
    // The range comes before the value, because Qt ignores a value outside it. A maximum of 0
    // shows a busy bar without a position.
    ui->oProgress->setRange(0, maximum);
    ui->oProgress->setValue(0);
}

void TfrmLoadSpreadsheet::SetProgressPosition(int position) {
    ui->oProgress->setValue(position);
}
