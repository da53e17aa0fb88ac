#include "gui/mainwindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include "gui/agreement.h"
#include "gui/clickfilter.h"
#include "gui/fittexts.h"
#include "gui/keyboardoff.h"
#include "gui/pages.h"
#include "gui/prompts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/windowstate.h"
#include "ui_mainwindow.h"

TfrmMain::TfrmMain(TPlatform& platform, IPrompts& prompts, std::vector<std::string> arguments,
                   std::string executablePath, QWidget* parent)
    : QWidget(parent), Platform(platform), Prompts(prompts), MainPrompts(prompts, this),
      Logic(platform, *this, MainPrompts, std::move(executablePath)), ui(new Ui::TfrmMain) {
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    ui->setupUi(this);
    const TLogFileName logFileName = [this] { return Logic.GetLogFileName(); };
    Paste = new TfraPaste(ui->tsTarnwick, Platform, Busy);
    Sheet = new TfraSpreadsheet(ui->tsSpreadsheet, Platform, Prompts, Settings, logFileName);
    Sheet->Logic.IniFileName = [this] { return Logic.GetIniFileName(); };
    Import = new TfraImport(ui->tsImport, Platform, Prompts, Settings, logFileName);
    // Pages made after the shell would come last in the focus chain: Tab
    // goes through the page control, the pages in order, then the buttons.
    const QList<QWidget*> chain = QList<QWidget*>{ui->pcPages} + Paste->TabChain() +
                                  Sheet->TabChain() + Import->TabChain() +
                                  QList<QWidget*>{ui->btnStart, ui->btnOptions};
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    // A single fixed border with a minimize box, no maximize box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(672, 592);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui->pcPages->raise(); // lies over the step 4 to 6 instructions when tall
    connect(ui->pcPages, &QTabWidget::currentChanged, this, [this] { pcPagesChange(); });
    connect(ui->btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(ui->btnOptions, &QPushButton::clicked, this, [this] { btnOptionsClick(); });
    OnLeftClick(ui->Image1, [this] { Image1Click(); });

    RunStatus = new QLabel(this);
    RunStatus->setObjectName("lblRunStatus");
    RunStatus->setGeometry(RunStatusLook.X, RunStatusLook.Y, RunStatusLook.W, RunStatusLook.H);
    RunStatus->setWordWrap(true);
    RunStatus->setAlignment(Qt::AlignCenter);
    RunStatus->setMargin(24);
    RunStatus->setFrameStyle(QFrame::Box | QFrame::Plain);
    RunStatus->setStyleSheet(QString("QLabel { background: #ffffe1; color: black; font-size: %1px; "
                                     "font-weight: bold; }")
                                 .arg(RunStatusLook.FontPixels));
    RunStatus->hide();
    ui->lbRunResult->hide();

    Logic.FormCreate(arguments);
    // Another Quillane is typing into the viewer: this window and its boxes
    // must not take the keyboard from it, neither when they appear nor when
    // the other one minimizes and the desktop looks for a window to focus.
    // They still take clicks.
    if (Logic.AnotherRunAtStart)
        KeepOffKeyboard(*this);

    // The agreement dialog exists, hidden, before the window is first shown.
    frmAgreement = new TfrmAgreement(this);
}

TfrmMain::~TfrmMain() {
    delete ui;
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Shown)
        return;
    Shown = true;
    // Here the pages are laid out and the captions polished.
    FitFixedTexts(this);
    // After the window has appeared, so the agreement and the update question
    // come up over it.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
}

void TfrmMain::FormShow() {
    const bool keptOffTheKeyboard = KeptOffKeyboard(*this);
    Logic.FormShow();
    // The refusal is told: a window that stays is an ordinary one again.
    if (keptOffTheKeyboard && isVisible())
        GiveBackKeyboard(*this);
}

void TfrmMain::UpdatePageState() {
    const TPageLook look = PageLook(CurrentPage(), Settings);
    ui->pcPages->resize(ui->pcPages->width(), look.PageHeight);
    for (const char* name : StepInstructionControls)
        if (auto* control = findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            control->setVisible(look.InstructionsShown);
    ui->btnStart->setText(ToQ(look.StartCaption));
    ui->btnStart->setToolTip(ToQ(look.StartHint));
    ui->lbRunResult->setVisible(CurrentPage() == TMainPage::Paste &&
                                !ui->lbRunResult->text().isEmpty());
    // The Import Names page runs its own clipboard poll while it is open.
    Import->Page.MainPageShown(CurrentPage());
}

void TfrmMain::pcPagesChange() {
    UpdatePageState();
}

void TfrmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Only a change from minimized to shown can be a restore, not the run's
    // own minimize. A window manager that ignores the minimize answers it with
    // such a change at once: the logic asks whether the window really was
    // minimized.
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized))
        Logic.HandleAppRestore();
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
    return FromQ(Paste->NamesText());
}

void TfrmMain::SetNamesText(const std::string& text) {
    Paste->SetNamesText(ToQ(text));
}

void TfrmMain::InsertNamesText(const std::string& text) {
    Paste->InsertNamesText(ToQ(text));
}

void TfrmMain::SetRunResult(const std::string& text) {
    ui->lbRunResult->setText(ToQ(text));
    ui->lbRunResult->setVisible(CurrentPage() == TMainPage::Paste && !text.empty());
}

const std::vector<std::string>& TfrmMain::BatchList() {
    return Sheet->Batches;
}

int TfrmMain::BatchIndex() {
    return Sheet->BatchIndex();
}

bool TfrmMain::BatchBoxEnabled() {
    return Sheet->BatchReady();
}

void TfrmMain::StartImport() {
    Import->ImportNames();
}

void TfrmMain::SetRunControlsEnabled(bool enabled) {
    ui->btnStart->setEnabled(enabled);
    ui->btnOptions->setEnabled(enabled);
    Paste->SetNamesEnabled(enabled);
}

void TfrmMain::Restore() {
    showNormal();
    raise();
    activateWindow();
}

bool TfrmMain::Iconic() {
    // Qt's own state says minimized as soon as it asked; the window manager's
    // properties say whether it did. Off X11 (tests) Qt's state is all there is.
    return X11WindowIconic(static_cast<TWindowId>(winId())).value_or(isMinimized());
}

void TfrmMain::ShowRunStatus(const std::string& text) {
    RunStatus->setText(ToQ(text));
    RunStatus->setVisible(!text.empty());
    RunStatus->raise();
}

bool TfrmMain::ShowAgreement() {
    return Prompts.Exec(*frmAgreement) == mrYes;
}
