#include "gui/agreement.h"

#include <QKeyEvent>
#include <QPushButton>

#include "ui_agreement.h"

const char* const AgreementText =
    "This tool complements the Tarnwick tool you bought in-world from Orrinwell. It is a free, "
    "optional extra: it comes without technical support and without any guarantee that it is "
    "fit for any purpose. Feedback is welcome through the suggestion box at our in-world "
    "store.\n\n"
    "You use this tool at your own risk and will not hold its author accountable for anything "
    "that results from its use. You are responsible for checking the tool and its files for "
    "viruses, for making sure that it came from an authentic source, for backing up your "
    "computer before you use it and for reading the instructions before use.\n\n"
    "Selling, redistributing or altering the program or its files requires the author's express "
    "permission beforehand.";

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
    QDialog::showEvent(event);
}

void TfrmAgreement::reject() {}

void TfrmAgreement::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // No default button: Enter while reading the terms must not agree.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
