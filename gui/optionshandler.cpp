// The main window's "Options..." button.
#include <memory>

#include "frontend/optionsdialog.h"
#include "gui/mainwindow.h"
#include "gui/optionsdialog.h"
#include "gui/pages.h"
#include "platform/platform.h"

void TfrmMain::btnOptionsClick() {
    const bool applied = OptionsButtonClick(Logic, [this] {
        auto dialog = std::make_unique<TfrmOptions>(*Platform.UrlOpener, this);
        dialog->Prompts = &Prompts;
        return dialog;
    });
    // The clipboard poll follows its two settings at once when the Import
    // Names page is open.
    if (applied)
        Import->PollSettingsChanged();
}
