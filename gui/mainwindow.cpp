#include "gui/mainwindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWindowStateChangeEvent>
#include <exception>

#include "core/asciitext.h"
#include "core/commandline.h"
#include "core/filelocations.h"
#include "core/inifile.h"
#include "core/names.h"
#include "core/optionsmap.h"
#include "core/sentlog.h"
#include "core/webaddresses.h"
#include "gui/agreement.h"
#include "gui/clickfilter.h"
#include "gui/pages.h"
#include "gui/prompts.h"
#include "platform/platform.h"
#include "platform/text.h"
#include "ui_mainwindow.h"

namespace {
constexpr int PageHeightSmall = 200; // shows the step 4 to 6 instructions
constexpr int PageHeightLarge = 480; // covers them on the Import Names page
} // namespace

TfrmMain::TfrmMain(TPlatform& platform, IPrompts& prompts, std::vector<std::string> arguments,
                   std::string executablePath, QWidget* parent)
    : QWidget(parent), Platform(platform), Prompts(prompts), ui(new Ui::TfrmMain),
      ExecutablePath(std::move(executablePath)) {
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    ui->setupUi(this);
    const TLogFileName logFileName = [this] { return GetLogFileName(); };
    Paste = new TfraPaste(ui->tsTarnwick, Platform, Busy);
    Sheet = new TfraSpreadsheet(ui->tsSpreadsheet, Platform, Prompts, Settings, logFileName);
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

    // FormCreate: the command line, then the settings.
    const TRunWords words = ParseRunWords(arguments);
    AutoRun = words.AutoRun;
    AutoClose = words.AutoClose;
    LoadSettings();

    // The agreement dialog exists, hidden, before the window is first shown.
    frmAgreement = new TfrmAgreement(this);
}

TfrmMain::~TfrmMain() {
    delete ui;
}

std::string TfrmMain::GetIniFileName() const {
    // Decided once, when the window is created, together with the log.
    return ProgramFileLocations(ExecutablePath).SettingsFile;
}

void TfrmMain::LoadSettings() {
    const TIniFile ini(GetIniFileName());
    ::LoadSettings(Settings, ini);
    if (!ini.ReadError().empty())
        SettingsReadError = SettingsReadErrorText(ini);
}

void TfrmMain::SaveSettings() {
    // The user's settings folder may not exist before the first save.
    CreateFolderFor(GetIniFileName());
    TIniFile ini(GetIniFileName());
    ::SaveSettings(Settings, ini);
}

void TfrmMain::SaveAgreementAccepted() {
    // Often the very first write: the user's settings folder may not exist yet.
    CreateFolderFor(GetIniFileName());
    TIniFile ini(GetIniFileName());
    ::SaveAgreementAccepted(ini);
}

void TfrmMain::SplitNames(std::vector<std::string>& list, const std::string& text,
                          const std::string& separator) const {
    ::SplitNames(list, text, separator);
}

std::string TfrmMain::GetLogFileName() const {
    const std::string path = ProgramFileLocations(ExecutablePath).LogFile;
    // Writers open the log right after asking for its path, and the user's
    // data folder may not exist before the first name.
    CreateFolderFor(path);
    return path;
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

void TfrmMain::FormShow() {
    setWindowTitle(ToQ(Trim("Quillane") + " " + ProgramVersion + " - Macro by Orrinwell"));
    ui->pcPages->setCurrentIndex(0);
    UpdatePageState();
    // Before anything else happens with the defaults in their place.
    if (!SettingsReadError.empty())
        Prompts.Error(this, SettingsReadError);
    if (AutoRun) {
        AutoRun = false;
        Paste->InsertNamesText(ToQ(Platform.Clipboard->GetText()));
        ui->btnStart->click();
    } else if (!Settings.AgreementAccepted) {
        if (Prompts.Exec(*frmAgreement) == mrYes) {
            // Recorded at once, so the question does not come again; when the
            // file refuses it, the acceptance still holds for this run.
            Settings.AgreementAccepted = true;
            try {
                SaveAgreementAccepted();
            } catch (const std::exception& e) {
                Prompts.Error(this, e.what());
            }
            if (Settings.CheckForUpdates)
                QueryUpdateServer();
        } else {
            close();
        }
    } else if (Settings.CheckForUpdates) {
        QueryUpdateServer();
    }
}

void TfrmMain::UpdatePageState() {
    if (ui->pcPages->currentWidget() == ui->tsImport) {
        ui->pcPages->resize(ui->pcPages->width(), PageHeightLarge);
        ui->btnStart->setText("Import");
        ui->btnStart->setToolTip("Add names to dispatchlog.txt file.");
        Import->PageEntered();
    } else {
        ui->pcPages->resize(ui->pcPages->width(), PageHeightSmall);
        ui->btnStart->setText("Start Macro");
        ui->btnStart->setToolTip("Add names to Invitation dialog.");
        Import->PageLeft();
    }
}

void TfrmMain::pcPagesChange() {
    UpdatePageState();
}

void TfrmMain::Image1Click() {
    if (Prompts.Confirm(this, "Would you like to visit our website now?"))
        OpenWebsite();
}

void TfrmMain::OpenWebsite() {
    Platform.UrlOpener->Open(MakerWebsiteUrl);
}

void TfrmMain::SetRunControlsEnabled(bool enabled) {
    ui->btnStart->setEnabled(enabled);
    ui->btnOptions->setEnabled(enabled);
    Paste->SetNamesEnabled(enabled);
}

void TfrmMain::HandleAppRestore() {
    if (Busy)
        CancelRequested = true;
}

void TfrmMain::PlaySoundResource(const std::string& resourceName) {
    Platform.Sound->PlayResource(resourceName);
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
    // Closing during a run stops it before its next key; the window closes
    // once the run has ended, so no key is typed after the program is gone.
    if (Busy) {
        CancelRequested = true;
        CloseAfterRun = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
