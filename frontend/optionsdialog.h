// The options dialog's behaviour, shared by every front end: which control
// shows which setting and how (one row table both dialogs render), reading the
// controls back, and the main window's "Options..." button that applies them.
// The dialogs implement IOptionsView for it; controls are named as in the
// dialog's layout (resources/ui/options.ui).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"

class TImportPage;
class TMainLogic;

// How a setting shows in the dialog: a check box, or a fixed list whose
// entries map to values as core/optionsmap.h says.
enum class TShownAs { Check, Sound, SearchDelay, PollInterval, BatchSize };

// A setting the dialog offers, and the name of its control.
struct TOptionRow {
    const TSettingField& Setting;
    const char* Control;
    TShownAs As;
};

// Every setting the dialog offers, once, in the order of its pages; where
// each lives in the file, its default and its range come from the settings
// table.
const std::vector<TOptionRow>& OptionRows();

// What the options logic asks of the dialog's controls, by control name.
class IOptionsView {
public:
    virtual ~IOptionsView() = default;
    virtual bool Checked(const char* control) const = 0;
    virtual void SetChecked(const char* control, bool checked) = 0;
    // The list entry the box's text shows, exactly and case-sensitively (the
    // boxes may take typing); -1 for none.
    virtual int ChosenEntry(const char* control) const = 0;
    // Chooses an entry; -1 leaves the box empty.
    virtual void SetEntry(const char* control, int index) = 0;
    // The box's text, as shown or typed.
    virtual std::string Text(const char* control) const = 0;
};

// Every setting of the table, shown in its control. An unknown sound name
// shows the sound that plays for it.
void ShowSettings(IOptionsView& view, const TSettings& settings);
// What the controls show, back into `settings`. A delay or poll box that
// shows no entry (a typed text) keeps the stored value: 0 seconds would make
// the run pick before the viewer has searched. A typed sound name is kept as
// typed; loading brings it into range.
void ReadSettings(const IOptionsView& view, TSettings& settings);

// The dialog as the Options button uses it.
class IOptionsDialog : public IOptionsView {
public:
    // Shows the dialog modally; true when it ended with "Apply".
    virtual bool Apply() = 0;
};

// The main window's "Options..." button: nothing during a run; otherwise a
// dialog from `makeDialog` (one per click) shows the settings, and "Apply"
// takes back what it shows and saves every setting. True when applied.
bool OptionsButtonClick(TMainLogic& logic,
                        const std::function<std::unique_ptr<IOptionsDialog>()>& makeDialog);
// The same on the main window with its Import Names page: once applied, the
// page's clipboard poll follows its two settings at once while it is open.
bool OptionsButtonClick(TMainLogic& logic, TImportPage& importPage,
                        const std::function<std::unique_ptr<IOptionsDialog>()>& makeDialog);
