#include "gui/optionsdialog.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <QCheckBox>
#include <QLabel>

#include "core/webaddresses.h"
#include "gui/clickfilter.h"
#include "gui/fittexts.h"
#include "gui/prompts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_options.h"

namespace {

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
    setFixedSize(417, 314);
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

bool TfrmOptions::Checked(const char* control) const {
    return Control<QCheckBox>(*this, control)->isChecked();
}

void TfrmOptions::SetChecked(const char* control, bool checked) {
    Control<QCheckBox>(*this, control)->setChecked(checked);
}

int TfrmOptions::ChosenEntry(const char* control) const {
    const QComboBox* box = Control<QComboBox>(*this, control);
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}

void TfrmOptions::SetEntry(const char* control, int index) {
    Control<QComboBox>(*this, control)->setCurrentIndex(index);
}

std::string TfrmOptions::Text(const char* control) const {
    return FromQ(Control<QComboBox>(*this, control)->currentText());
}

bool TfrmOptions::Apply() {
    return (Prompts ? Prompts->Exec(*this) : exec()) == QDialog::Accepted;
}
