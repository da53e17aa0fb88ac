/*
 * Gives the main window a QueryUpdateServer that returns without contacting anything.
 */
#include "app/mainwindow.h"

void TfrmMain::QueryUpdateServer() {}
