// The main window's "Options..." button.
#include <memory>

#include "frontend/optionsdialog.h"
#include "gui/mainwindow.h"
#include "gui/optionsdialog.h"
#include "gui/pages.h"
#include "platform/platform.h"

void TfrmMain::btnOptionsClick() {
    OptionsButtonClick(Logic, Import->Page, [this] {
        auto dialog = std::make_unique<TfrmOptions>(*Platform.UrlOpener, this);
        dialog->Prompts = &Prompts;
        return dialog;
    });
}
