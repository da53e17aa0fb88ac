/*
 * Shows modal message boxes and dialogs, converting each std::string with ToQ on the way.
 * Questions come back true for the Yes button alone, so closing the box counts as no.
 */
#include "app/prompts.h"

#include <QDialog>
#include <QMessageBox>

#include "app/text.h"

bool TWidgetPrompts::Confirm(QWidget* parent, const std::string& text) {
    return QMessageBox::question(parent, "Confirm", ToQ(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

// Unlike Confirm, where Enter means Yes, Enter here means No.
bool TWidgetPrompts::ConfirmNo(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Question, "Confirm", ToQ(text), QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setTextFormat(Qt::PlainText); // a path is not markup
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TWidgetPrompts::Inform(QWidget* parent, const std::string& text) {
    QMessageBox::information(parent, "Information", ToQ(text), QMessageBox::Ok);
}

void TWidgetPrompts::Error(QWidget* parent, const std::string& text) {
    QMessageBox::critical(parent, "Quillane", ToQ(ErrorBoxText(text)), QMessageBox::Ok);
}

int TWidgetPrompts::Exec(QDialog& dialog) {
    return dialog.exec();
}

// Ends the text with a period when its last byte is above '.': "Disk full" gains one, "Done!" and
// "Wait..." stay. The unsigned cast puts non-ASCII bytes above it too.
std::string ErrorBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}
