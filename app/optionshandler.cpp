/*
 * Gives the main window a btnOptionsClick that does nothing when called.
 */
#include "app/mainwindow.h"

void TfrmMain::btnOptionsClick() {}
