#include "gui/mainwindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWindowStateChangeEvent>
#include <iterator>

#include "core/names.h"
#include "gui/agreement.h"
#include "gui/clickfilter.h"
#include "gui/pages.h"
#include "gui/prompts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_importpage.h"
#include "ui_mainwindow.h"
#include "ui_pastepage.h"
#include "ui_spreadsheetpage.h"

TfrmMain::TfrmMain(TPlatform& platform, IPrompts& prompts, std::vector<std::string> arguments,
                   std::string executablePath, QWidget* parent)
    : QWidget(parent), ui(new Ui::TfrmMain), Platform(platform), Prompts(prompts),
      MainPrompts(prompts, this), Logic(platform, *this, MainPrompts, std::move(executablePath)) {
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    ui->setupUi(this);
    Paste = new TfraPaste(ui->tsTarnwick);
    Sheet = new TfraSpreadsheet(ui->tsSpreadsheet);
    Import = new TfraImport(ui->tsImport);
    // Pages made after the shell would come last in the focus chain: Tab
    // goes through the page control, the pages in order, then the buttons.
    QWidget* const chain[] = {ui->pcPages,
                              Paste->ui->mmSource,
                              Paste->ui->btnPasteNames,
                              Sheet->ui->btnLogin,
                              Sheet->ui->btnLoadSpreadsheet,
                              Sheet->ui->cbBatch,
                              Sheet->ui->btnCopyBatch,
                              Sheet->ui->btnCopyAll,
                              Import->ui->mmClip,
                              Import->ui->Memo1,
                              ui->btnStart,
                              ui->btnOptions};
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // A single fixed border with a minimize box, no maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(672, 592);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui->pcPages->raise(); // lies over the step 4 to 6 instructions when tall
    Sheet->ui->lbConfirmCopy->hide();
    Sheet->ui->cbBatch->setCurrentIndex(-1);
    Import->ui->Memo1->setPlainText(
        "This part is optional. Use it to list the name of avatars who should not receive an "
        "invite when they buy something from you. That is, their name will be ignored when you "
        "load your transactions spreadsheet. You might typically want to do this if they are "
        "already a member of your group.\n\n"
        "The clipboard is actively monitored and any text you place on it will automatically be "
        "copied here. This is useful if you intend to copy the list of current group members. "
        "You just have to double click each member of your group one-by-one and copy their name "
        "from their profile page. The name will appear here automatically and you'll hear an "
        "audio confirmation. Once you've supplied a list of names remember to press the "
        "\"Import\" button below.\n\n"
        "Note that you do not need to use this area for avatars who you previously sent an "
        "invite to using this tool. Their name was saved for you when you ran the macro.\n\n"
        "You can add one name per line, separated by commas, or a mixure of the two.");

    oTimer.setInterval(3000);
    oTimerClipboard.setInterval(1000);
    connect(&oTimer, &QTimer::timeout, this, [this] { oTimerTimer(); });
    connect(&oTimerClipboard, &QTimer::timeout, this, [this] { oTimerClipboardTimer(); });
    connect(ui->pcPages, &QTabWidget::currentChanged, this, [this] { pcPagesChange(); });
    connect(Paste->ui->btnPasteNames, &QPushButton::clicked, this,
            [this] { btnPasteNamesClick(); });
    connect(Sheet->ui->btnLogin, &QPushButton::clicked, this, [this] { btnLoginClick(); });
    connect(ui->btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(ui->btnOptions, &QPushButton::clicked, this, [this] { btnOptionsClick(); });
    connect(Sheet->ui->btnLoadSpreadsheet, &QPushButton::clicked, this,
            [this] { btnLoadSpreadsheetClick(); });
    connect(Sheet->ui->btnCopyBatch, &QPushButton::clicked, this, [this] { btnCopyBatchClick(); });
    connect(Sheet->ui->btnCopyAll, &QPushButton::clicked, this, [this] { btnCopyAllClick(); });
    OnLeftClick(ui->Image1, [this] { Image1Click(); });

    Logic.FormCreate(arguments);

    // The agreement dialog exists, hidden, before the window is first shown.
    frmAgreement = new TfrmAgreement(this);
}

TfrmMain::~TfrmMain() {
    delete ui;
}

void TfrmMain::SplitNames(std::vector<std::string>& list, const std::string& text,
                          const std::string& separator) const {
    ::SplitNames(list, text, separator);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Shown)
        return;
    Shown = true;
    // After the window has appeared, so the agreement and the update question
    // come up over it.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TfrmMain::UpdatePageState() {
    const TPageLook look = PageLook(CurrentPage(), Settings);
    ui->pcPages->resize(ui->pcPages->width(), look.PageHeight);
    ui->btnStart->setText(ToQ(look.StartCaption));
    ui->btnStart->setToolTip(ToQ(look.StartHint));
    if (CurrentPage() == TMainPage::Import)
        LastClipboardText = Platform.Clipboard->GetText();
    if (look.ClipboardPollMs > 0)
        oTimerClipboard.start(look.ClipboardPollMs);
    else
        oTimerClipboard.stop();
}

void TfrmMain::pcPagesChange() {
    UpdatePageState();
}

void TfrmMain::btnPasteNamesClick() {
    if (Busy)
        return;
    Paste->ui->mmSource->appendPlainText(ToQ(Platform.Clipboard->GetText()));
}

void TfrmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Only a change from minimized to shown counts as a restore, not the
    // run's own minimize.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
        HandleAppRestore();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!Logic.CloseQuery()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

TMainPage TfrmMain::CurrentPage() {
    const QWidget* page = ui->pcPages->currentWidget();
    if (page == ui->tsImport)
        return TMainPage::Import;
    return page == ui->tsSpreadsheet ? TMainPage::Spreadsheet : TMainPage::Paste;
}

void TfrmMain::SetCurrentPage(TMainPage page) {
    ui->pcPages->setCurrentIndex(static_cast<int>(page));
}

void TfrmMain::SetCaption(const std::string& text) {
    setWindowTitle(ToQ(text));
}

std::string TfrmMain::NamesText() {
    return FromQ(Paste->ui->mmSource->toPlainText());
}

void TfrmMain::SetNamesText(const std::string& text) {
    Paste->ui->mmSource->setPlainText(ToQ(text));
}

void TfrmMain::InsertNamesText(const std::string& text) {
    Paste->ui->mmSource->insertPlainText(ToQ(text));
}

int TfrmMain::BatchIndex() {
    return Sheet->ui->cbBatch->currentIndex();
}

bool TfrmMain::BatchBoxEnabled() {
    return Sheet->ui->cbBatch->isEnabled();
}

void TfrmMain::SetRunControlsEnabled(bool enabled) {
    ui->btnStart->setEnabled(enabled);
    ui->btnOptions->setEnabled(enabled);
    Paste->ui->mmSource->setEnabled(enabled);
}

void TfrmMain::Restore() {
    showNormal();
    raise();
    activateWindow();
}

bool TfrmMain::ShowAgreement() {
    return Prompts.Exec(*frmAgreement) == mrYes;
}
