// The pages' construction, and the paste page, which is small enough to live here.
#include "gui/pages.h"

#include <QVBoxLayout>

#include "frontend/pastepage.h"
#include "frontend/windowtexts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_importpage.h"
#include "ui_pastepage.h"
#include "ui_spreadsheetpage.h"

namespace {
// The page fills its tab page, which grows and shrinks with the page control;
// the controls keep their places relative to it.
void FillTabPage(QWidget* page, QWidget* tabPage) {
    // The layout makes `tabPage` its owner and resizes the page with it; zero margins replace the
    // style's default inset, which would shift the controls.
    auto* layout = new QVBoxLayout(tabPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page);
}
} // namespace

// `busy` is kept by reference, so each click sees the run flag's current value, and the flag must
// outlive the page.
TfraPaste::TfraPaste(QWidget* tabPage, TPlatform& platform, const bool& busy)
    : QWidget(tabPage), ui(new Ui::TfraPaste), Platform(platform), Busy(busy) {
    ui->setupUi(this);
    FillTabPage(this, tabPage);
    connect(ui->btnPasteNames, &QPushButton::clicked, this, [this] { btnPasteNamesClick(); });
}

TfraPaste::~TfraPaste() {
    delete ui;
}

void TfraPaste::btnPasteNamesClick() {
    PasteNamesClick(Busy, *Platform.Clipboard,
                    [this](const std::string& text) { ui->mmSource->appendPlainText(ToQ(text)); });
}

QString TfraPaste::NamesText() const {
    return ui->mmSource->toPlainText();
}

void TfraPaste::SetNamesText(const QString& text) {
    // Replaces the whole text; after a run this is how only the untyped names remain.
    ui->mmSource->setPlainText(text);
}

void TfraPaste::InsertNamesText(const QString& text) {
    ui->mmSource->insertPlainText(text);
}

void TfraPaste::SetNamesEnabled(bool enabled) {
    ui->mmSource->setEnabled(enabled);
}

QList<QWidget*> TfraPaste::TabChain() const {
    return {ui->mmSource, ui->btnPasteNames};
}

// `Logic` is declared before `ui` and so is built first: its constructor may store the view but
// not call it.
TfraSpreadsheet::TfraSpreadsheet(QWidget* tabPage, TPlatform& platform, IPrompts& prompts,
                                 TSettings& settings, TLogFileName logFileName)
    : QWidget(tabPage), Logic(*this, platform, settings, std::move(logFileName)),
      ui(new Ui::TfraSpreadsheet), Platform(platform), Prompts(prompts) {
    ui->setupUi(this);
    FillTabPage(this, tabPage);
    ui->lbConfirmCopy->hide();
    // No entry is chosen, so BatchIndex() gives -1 until SetBatchItems() selects entry 0.
    ui->cbBatch->setCurrentIndex(-1);
    connect(&oTimer, &QTimer::timeout, this, [this] { oTimerTimer(); });
    connect(ui->btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
    connect(ui->btnLoadSpreadsheet, &QPushButton::clicked, this,
            [this] { btnLoadSpreadsheetClick(); });
    connect(ui->btnCopyBatch, &QPushButton::clicked, this, [this] { btnCopyBatchClick(); });
    connect(ui->btnCopyAll, &QPushButton::clicked, this, [this] { btnCopyAllClick(); });
}

TfraSpreadsheet::~TfraSpreadsheet() {
    delete ui;
}

bool TfraSpreadsheet::BatchReady() const {
    // Qt also reports a box as disabled while a parent is; the Start button asks after disabling
    // the run controls, so that step must leave this page's parents enabled.
    return ui->cbBatch->isEnabled();
}

QList<QWidget*> TfraSpreadsheet::TabChain() const {
    return {ui->btnLogin, ui->btnLoadSpreadsheet, ui->cbBatch, ui->btnCopyBatch, ui->btnCopyAll};
}

// `PagePrompts` is declared before `Page`, which takes it by reference; the controls exist only
// after setupUi().
TfraImport::TfraImport(QWidget* tabPage, TPlatform& platform, IPrompts& prompts,
                       const TSettings& settings, TLogFileName logFileName)
    : QWidget(tabPage), ui(new Ui::TfraImport), PagePrompts(prompts, this),
      Page(platform, *this, PagePrompts, settings, std::move(logFileName)) {
    ui->setupUi(this);
    FillTabPage(this, tabPage);
    ui->Memo1->setPlainText(ImportHelpText);
    // Only sets the period; polling begins with StartPollTimer(), whose own period replaces this
    // one.
    oTimerClipboard.setInterval(1000);
    connect(&oTimerClipboard, &QTimer::timeout, this, [this] { oTimerClipboardTimer(); });
}

TfraImport::~TfraImport() {
    delete ui;
}

QList<QWidget*> TfraImport::TabChain() const {
    return {ui->mmClip, ui->Memo1};
}
