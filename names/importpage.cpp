/*
 * The clipboard timer handler and the name import do nothing when called.
 */
#include "app/mainwindow.h"

void TfrmMain::oTimerClipboardTimer() {}

void TfrmMain::ImportNames() {}
