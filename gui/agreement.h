// The user agreement, shown at a first start. Its answer is its modal result.
#pragma once

#include <QDialog>

#include "frontend/boxes.h"

namespace Ui {
class TfrmAgreement;
}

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
