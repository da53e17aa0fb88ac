#include "gui/prompts.h"

#include <QDialog>
#include <QMessageBox>

#include "gui/keyboardoff.h"
#include "platform/text.h"

namespace {

// A box over a window that was shown without taking the keyboard focus
// does not take it either.
void LikeItsWindow(QMessageBox& box, QWidget* parent) {
    if (parent && KeptOffKeyboard(*parent->window()))
        KeepOffKeyboard(box);
}

int ShowBox(QWidget* parent, QMessageBox::Icon icon, const char* title, const std::string& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, ToQ(text), buttons, parent);
    LikeItsWindow(box, parent);
    // The texts carry what came from outside (server replies, file names,
    // system errors): a tag in them is shown as it is, never rendered.
    box.setTextFormat(Qt::PlainText);
    // Selectable, so a name the box reports (typed but not logged) can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

bool TWidgetPrompts::Confirm(QWidget* parent, const std::string& text) {
    return ShowBox(parent, QMessageBox::Question, "Confirm", text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool TWidgetPrompts::ConfirmNo(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Question, "Confirm", ToQ(text), QMessageBox::Yes | QMessageBox::No,
                    parent);
    box.setTextFormat(Qt::PlainText); // a path is not markup
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TWidgetPrompts::Inform(QWidget* parent, const std::string& text) {
    ShowBox(parent, QMessageBox::Information, "Information", text, QMessageBox::Ok,
            QMessageBox::Ok);
}

void TWidgetPrompts::Error(QWidget* parent, const std::string& text) {
    ShowBox(parent, QMessageBox::Critical, "Quillane", ErrorBoxText(text), QMessageBox::Ok,
            QMessageBox::Ok);
}

int TWidgetPrompts::Exec(QDialog& dialog) {
    return dialog.exec();
}
