// The user agreement, shown at a first start. Its answer is its modal result.
#pragma once

#include <QDialog>

namespace Ui {
class TfrmAgreement;
}

// Modal results, as the message boxes number them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TfrmAgreement : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAgreement(QWidget* parent = nullptr);
    ~TfrmAgreement() override;
    Ui::TfrmAgreement* ui;

    // Only the two buttons answer: Escape and the window manager's close
    // (which both end here) do nothing.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // Enter presses the focused button, and nothing else.
    void keyPressEvent(QKeyEvent* event) override;
};

