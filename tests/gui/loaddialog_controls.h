// The load dialog's controls found by their object names, as the tests see
// them: the dialog's layout class stays its own business.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "gui/loadspreadsheet.h"
#include "support/mainwindow_controls.h"

struct TLoadControls {
    explicit TLoadControls(const TfrmLoadSpreadsheet& d)
        : Label1(FindControl<QLabel>(d, "Label1")),
          mmProgress(FindControl<QPlainTextEdit>(d, "mmProgress")),
          oProgress(FindControl<QProgressBar>(d, "oProgress")),
          btnClose(FindControl<QPushButton>(d, "btnClose")),
          lbOptions(FindControl<QLabel>(d, "lbOptions")),
          cbAutoClose(FindControl<QCheckBox>(d, "cbAutoClose")),
          cbPlaySound(FindControl<QCheckBox>(d, "cbPlaySound")) {}

    QLabel* Label1;
    QPlainTextEdit* mmProgress;
    QProgressBar* oProgress;
    QPushButton* btnClose;
    QLabel* lbOptions;
    QCheckBox* cbAutoClose;
    QCheckBox* cbPlaySound;
};

inline TLoadControls LoadControls(const TfrmLoadSpreadsheet& d) {
    return TLoadControls(d);
}
