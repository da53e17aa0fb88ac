#include "gui/pages.h"

#include <QVBoxLayout>

#include "ui_importpage.h"
#include "ui_pastepage.h"
#include "ui_spreadsheetpage.h"

namespace {
// The page fills its tab page, which grows and shrinks with the page control;
// the controls keep their places relative to it.
template <typename TPage> void FillTabPage(TPage* page, QWidget* tabPage) {
    auto* layout = new QVBoxLayout(tabPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page);
}
} // namespace

TfraPaste::TfraPaste(QWidget* parent) : QWidget(parent), ui(new Ui::TfraPaste) {
    ui->setupUi(this);
    FillTabPage(this, parent);
}

TfraPaste::~TfraPaste() {
    delete ui;
}

TfraSpreadsheet::TfraSpreadsheet(QWidget* parent) : QWidget(parent), ui(new Ui::TfraSpreadsheet) {
    ui->setupUi(this);
    FillTabPage(this, parent);
}

TfraSpreadsheet::~TfraSpreadsheet() {
    delete ui;
}

TfraImport::TfraImport(QWidget* parent) : QWidget(parent), ui(new Ui::TfraImport) {
    ui->setupUi(this);
    FillTabPage(this, parent);
}

TfraImport::~TfraImport() {
    delete ui;
}
