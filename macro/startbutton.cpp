#include "app/mainwindow.h"

void TfrmMain::btnStartClick() {}

void TfrmMain::WaitSeconds(int) {}

bool TfrmMain::CheckCancel() { return CancelRequested; }
