/*
 * Defines five TfrmMain members with empty bodies, so calling them does nothing.
 */
#include "app/mainwindow.h"

void TfrmMain::btnLoadSpreadsheetClick() {}

void TfrmMain::btnCopyBatchClick() {}

void TfrmMain::btnCopyAllClick() {}

void TfrmMain::ShowCopiedConfirmation() {}

void TfrmMain::oTimerTimer() {}
