// The options dialog's controls found by their object names, as the tests see
// them: the dialog's layout class stays its own business.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include "gui/optionsdialog.h"
#include "support/mainwindow_controls.h"

struct TOptionsControls {
    explicit TOptionsControls(const TfrmOptions& d)
        : pcOptions(FindControl<QTabWidget>(d, "pcOptions")),
          tsMacro(FindControl<QWidget>(d, "tsMacro")),
          cbMacroPlaySound(FindControl<QCheckBox>(d, "cbMacroPlaySound")),
          cbMacroSoundName(FindControl<QComboBox>(d, "cbMacroSoundName")),
          cbLogNames(FindControl<QCheckBox>(d, "cbLogNames")),
          cbOldViewer(FindControl<QCheckBox>(d, "cbOldViewer")),
          cbTypeUserNames(FindControl<QCheckBox>(d, "cbTypeUserNames")),
          Label1(FindControl<QLabel>(d, "Label1")),
          cbDurations(FindControl<QComboBox>(d, "cbDurations")),
          Label2(FindControl<QLabel>(d, "Label2")),
          tsSpreadsheet(FindControl<QWidget>(d, "tsSpreadsheet")),
          Label3(FindControl<QLabel>(d, "Label3")),
          cbSpreadsheetAutoClose(FindControl<QCheckBox>(d, "cbSpreadsheetAutoClose")),
          cbSpreadsheetPlaySound(FindControl<QCheckBox>(d, "cbSpreadsheetPlaySound")),
          cbSpreadsheetSoundName(FindControl<QComboBox>(d, "cbSpreadsheetSoundName")),
          Label5(FindControl<QLabel>(d, "Label5")),
          cbSpreadsheetBatchSize(FindControl<QComboBox>(d, "cbSpreadsheetBatchSize")),
          Label7(FindControl<QLabel>(d, "Label7")), tsImport(FindControl<QWidget>(d, "tsImport")),
          cbImportAutoPaste(FindControl<QCheckBox>(d, "cbImportAutoPaste")),
          cbImportPlaySound(FindControl<QCheckBox>(d, "cbImportPlaySound")),
          cbImportSoundName(FindControl<QComboBox>(d, "cbImportSoundName")),
          Label8(FindControl<QLabel>(d, "Label8")),
          cbImportPollInterval(FindControl<QComboBox>(d, "cbImportPollInterval")),
          Label9(FindControl<QLabel>(d, "Label9")), tsUpdates(FindControl<QWidget>(d, "tsUpdates")),
          cbCheckForUpdates(FindControl<QCheckBox>(d, "cbCheckForUpdates")),
          Label6(FindControl<QLabel>(d, "Label6")), Label4(FindControl<QLabel>(d, "Label4")),
          btnApply(FindControl<QPushButton>(d, "btnApply")),
          btnCancel(FindControl<QPushButton>(d, "btnCancel")) {}

    QTabWidget* pcOptions;
    QWidget* tsMacro;
    QCheckBox* cbMacroPlaySound;
    QComboBox* cbMacroSoundName;
    QCheckBox* cbLogNames;
    QCheckBox* cbOldViewer;
    QCheckBox* cbTypeUserNames;
    QLabel* Label1;
    QComboBox* cbDurations;
    QLabel* Label2;
    QWidget* tsSpreadsheet;
    QLabel* Label3;
    QCheckBox* cbSpreadsheetAutoClose;
    QCheckBox* cbSpreadsheetPlaySound;
    QComboBox* cbSpreadsheetSoundName;
    QLabel* Label5;
    QComboBox* cbSpreadsheetBatchSize;
    QLabel* Label7;
    QWidget* tsImport;
    QCheckBox* cbImportAutoPaste;
    QCheckBox* cbImportPlaySound;
    QComboBox* cbImportSoundName;
    QLabel* Label8;
    QComboBox* cbImportPollInterval;
    QLabel* Label9;
    QWidget* tsUpdates;
    QCheckBox* cbCheckForUpdates;
    QLabel* Label6;
    QLabel* Label4;
    QPushButton* btnApply;
    QPushButton* btnCancel;
};

inline TOptionsControls OptionsControls(const TfrmOptions& d) {
    return TOptionsControls(d);
}
