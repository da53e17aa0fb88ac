// The main window's controls found by their object names, as the tests see
// them: the window's layout classes stay its own business.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <stdexcept>
#include <string>

// Finds the main window's widgets by object name and type and gathers them as plain pointers for
// the tests. Controls builds a TMainControls, whose constructor looks up each field through
// FindControl, so one missing control throws even for a test that uses only the others. The struct
// owns nothing, and its pointers hold only while the window's widgets live.
template <typename T> T* FindControl(const QWidget& window, const char* name) {
    T* control = window.findChild<T*>(name);
    // A renamed or retyped control fails the test instead of crashing it.
    if (!control)
        throw std::logic_error(std::string("no control named ") + name);
    return control;
}

// The type given to each lookup is part of the check: a label that bears a button's name counts as
// missing.
struct TMainControls {
    explicit TMainControls(const QWidget& w)
        : pcPages(FindControl<QTabWidget>(w, "pcPages")),
          tsImport(FindControl<QWidget>(w, "tsImport")),
          mmSource(FindControl<QPlainTextEdit>(w, "mmSource")),
          mmClip(FindControl<QPlainTextEdit>(w, "mmClip")),
          Memo1(FindControl<QPlainTextEdit>(w, "Memo1")),
          btnStart(FindControl<QPushButton>(w, "btnStart")),
          btnOptions(FindControl<QPushButton>(w, "btnOptions")),
          btnPasteNames(FindControl<QPushButton>(w, "btnPasteNames")),
          btnLogin(FindControl<QPushButton>(w, "btnLogin")),
          btnLoadSpreadsheet(FindControl<QPushButton>(w, "btnLoadSpreadsheet")),
          btnCopyBatch(FindControl<QPushButton>(w, "btnCopyBatch")),
          btnCopyAll(FindControl<QPushButton>(w, "btnCopyAll")),
          cbBatch(FindControl<QComboBox>(w, "cbBatch")),
          lbBatchTotal(FindControl<QLabel>(w, "lbBatchTotal")),
          lbConfirmCopy(FindControl<QLabel>(w, "lbConfirmCopy")),
          Image1(FindControl<QLabel>(w, "Image1")), Image2(FindControl<QLabel>(w, "Image2")),
          Label12(FindControl<QLabel>(w, "Label12")) {}

    QTabWidget* pcPages;
    // Looked up as a plain QWidget, which matches a widget of any class with this name.
    QWidget* tsImport;
    QPlainTextEdit* mmSource;
    QPlainTextEdit* mmClip;
    QPlainTextEdit* Memo1;
    QPushButton* btnStart;
    QPushButton* btnOptions;
    QPushButton* btnPasteNames;
    QPushButton* btnLogin;
    QPushButton* btnLoadSpreadsheet;
    QPushButton* btnCopyBatch;
    QPushButton* btnCopyAll;
    QComboBox* cbBatch;
    QLabel* lbBatchTotal;
    QLabel* lbConfirmCopy;
    QLabel* Image1;
    QLabel* Image2;
    QLabel* Label12;
};

// Searches the window anew on each call, so the result fits the window passed in and need not be
// kept.
inline TMainControls Controls(const QWidget& window) {
    return TMainControls(window);
}
