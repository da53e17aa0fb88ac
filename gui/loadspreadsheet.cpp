#include "gui/loadspreadsheet.h"
#include "macro/keyboardoutput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <exception>
#include <optional>
#include <string>

#include "core/sounds.h"
#include "gui/agreement.h"
#include "gui/busycursor.h"
#include "gui/clickfilter.h"
#include "gui/prompts.h"
#include "platform/text.h"
#include "spreadsheet/transactionsfile.h"
#include "spreadsheet/transactionsloader.h"
#include "ui_loadspreadsheet.h"

namespace {

// The strip with the two check boxes, hidden by making the dialog shorter.
constexpr int OptionsStripHeight = 48;
constexpr int LoadDelayMs = 500;

// The memo, the progress bar and the cancel check of one load.
class TDialogProgress : public ILoadProgress {
public:
    explicit TDialogProgress(TfrmLoadSpreadsheet& form) : Form(form) {}
    void AddLine(const std::string& line) override {
        Form.ui->mmProgress->appendPlainText(ToQ(line));
    }
    void SetMaximum(int maximum) override {
        // A range of 0 to 0 would turn the bar into a busy indicator; an empty
        // table shows an empty bar instead.
        Form.ui->oProgress->setRange(0, maximum > 0 ? maximum : 1);
        Form.ui->oProgress->setValue(0);
    }
    void SetPosition(int position) override { Form.ui->oProgress->setValue(position); }
    bool CheckLoadCancel() override { return Form.CheckLoadCancel(); }

private:
    TfrmLoadSpreadsheet& Form;
};

} // namespace

TfrmLoadSpreadsheet::TfrmLoadSpreadsheet(ISoundPlayer& sound, IEventPump& pump, IPrompts& prompts,
                                         QWidget* parent)
    : QDialog(parent), ui(new Ui::TfrmLoadSpreadsheet), Sound(sound), Pump(pump), Prompts(prompts),
      CloseResult(mrCancel) {
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    ui->setupUi(this);
    // A fixed dialog border with no title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(267, 239);

    oExcel.StrTRUE = "TRUE";
    oExcel.StrFALSE = "FALSE";
    oExcel.SetCodepage(0);

    oTimer.setSingleShot(true);
    connect(&oTimer, &QTimer::timeout, this, [this] { oTimerTimer(); });
    connect(ui->btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    OnLeftClick(ui->lbOptions, [this] { lbOptionsClick(); });
}

TfrmLoadSpreadsheet::~TfrmLoadSpreadsheet() {
    delete ui;
}

bool TfrmLoadSpreadsheet::CloseWhenLoaded() const {
    return ui->cbAutoClose->isChecked();
}
void TfrmLoadSpreadsheet::SetCloseWhenLoaded(bool value) {
    ui->cbAutoClose->setChecked(value);
}
bool TfrmLoadSpreadsheet::PlaySoundWhenLoaded() const {
    return ui->cbPlaySound->isChecked();
}
void TfrmLoadSpreadsheet::SetPlaySoundWhenLoaded(bool value) {
    ui->cbPlaySound->setChecked(value);
}

void TfrmLoadSpreadsheet::showEvent(QShowEvent* event) {
    if (!Shown) {
        Shown = true;
        // Centred on its owner at full height, as the layout was drawn; the
        // options strip then folds away below.
        if (QWidget* owner = parentWidget())
            move(owner->frameGeometry().center() - rect().center());
        FormShow();
    }
    QDialog::showEvent(event);
}

void TfrmLoadSpreadsheet::FormShow() {
    FullHeight = height();
    OptionsShown = false;
    ShowOptions(false);
    if (BatchSize <= 0)
        BatchSize = DefaultBatchSize;
    oTimer.setInterval(LoadDelayMs);
    oTimer.start();
}

void TfrmLoadSpreadsheet::ShowOptions(bool show) {
    setFixedHeight(show ? FullHeight : FullHeight - OptionsStripHeight);
    ui->lbOptions->setText(show ? "Options <<" : "Options >>");
}

void TfrmLoadSpreadsheet::lbOptionsClick() {
    OptionsShown = !OptionsShown;
    ShowOptions(OptionsShown);
}

void TfrmLoadSpreadsheet::btnCloseClick() {
    Cancelled = true;
    // During the load the dialog ends only after the timer event has returned.
    if (Loading) {
        PendingResult = CloseResult;
    } else {
        oTimer.stop(); // closed before the load began: it never runs
        done(CloseResult);
    }
}

bool TfrmLoadSpreadsheet::CheckLoadCancel() {
    Pump.ProcessPendingEvents();
    return Cancelled;
}

void TfrmLoadSpreadsheet::oTimerTimer() {
    oTimer.stop();
    Cancelled = false;
    Loading = true;
    PendingResult = 0;
    ui->btnClose->setFocus();
    TBusyCursor busy;

    // The load fills a list of its own; the caller's batches are replaced
    // only by a completed load, so a cancelled or failed one leaves the batch
    // the page offers as it was.
    std::vector<std::string> loaded;
    TDialogProgress progress(*this);
    TTransactionsCellSource cells(oExcel);
    TTransactionsLoad load(cells, progress, loaded);
    load.SpreadsheetFile = SpreadsheetFile;
    load.LogFile = LogFile;
    load.BatchSize = BatchSize;

    bool completed = false;
    std::optional<std::string> failure;
    try {
        completed = load.Run() == TLoadEnd::Completed;
        if (completed && Batches)
            Batches->swap(loaded);
    } catch (const std::exception& e) {
        failure = *e.what() ? e.what() : "Unknown error";
    }

    if (failure) {
        // The workbook is closed by now; the box comes up over the dialog,
        // which stays open with "&Cancel".
        busy.Restore();
        Loading = false;
        Prompts.Error(this, *failure);
    } else if (completed) {
        if (ui->cbPlaySound->isChecked()) {
            try {
                Sound.PlayResource(SoundResource);
            } catch (const std::exception&) {
                // A sound that cannot play does not undo a completed load.
            }
        }
        if (ui->cbAutoClose->isChecked()) {
            PendingResult = mrOk;
        } else {
            ui->btnClose->setText("&Close");
            CloseResult = mrOk;
            ui->btnClose->setFocus();
        }
    }
    busy.Restore();
    Loading = false;
    if (PendingResult != 0)
        done(PendingResult);
}
