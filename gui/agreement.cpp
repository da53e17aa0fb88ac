#include "gui/agreement.h"

#include <QKeyEvent>
#include <QPushButton>

#include "frontend/windowtexts.h"
#include "gui/clickfilter.h"
#include "gui/fittexts.h"
#include "ui_agreement.h"

TfrmAgreement::TfrmAgreement(QWidget* parent) : QDialog(parent), ui(new Ui::TfrmAgreement) {
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    ui->setupUi(this);
    // A dialog border with no title-bar buttons: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(405, 323);
    ui->Memo1->setPlainText(AgreementText);
    connect(ui->Button1, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] { done(mrNo); });
}

TfrmAgreement::~TfrmAgreement() {
    delete ui;
}

void TfrmAgreement::showEvent(QShowEvent* event) {
    // Centred on its owner, whatever the window manager would choose.
    if (QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - rect().center());
    FitFixedTexts(this);
    QDialog::showEvent(event);
}

void TfrmAgreement::reject() {}

void TfrmAgreement::keyPressEvent(QKeyEvent* event) {
    // No default button: Enter while reading the terms must not agree.
    if (EnterPressesFocusedButton(*this, *event))
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
