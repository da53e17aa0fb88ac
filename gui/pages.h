// The main window's three pages, each its own widget with its own layout,
// placed into the page control's tab pages by the main window.
#pragma once

#include <QWidget>

namespace Ui {
class TfraPaste;
class TfraSpreadsheet;
class TfraImport;
} // namespace Ui

// Page 1: names pasted from the in-world tool.
class TfraPaste : public QWidget {
public:
    explicit TfraPaste(QWidget* parent);
    ~TfraPaste() override;
    Ui::TfraPaste* ui;
};

// Page 2: batches from a transactions spreadsheet.
class TfraSpreadsheet : public QWidget {
public:
    explicit TfraSpreadsheet(QWidget* parent);
    ~TfraSpreadsheet() override;
    Ui::TfraSpreadsheet* ui;
};

// Page 3: names captured from the clipboard, imported into the log.
class TfraImport : public QWidget {
public:
    explicit TfraImport(QWidget* parent);
    ~TfraImport() override;
    Ui::TfraImport* ui;
};
