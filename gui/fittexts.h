// Fixed texts of a Qt window keep the boxes the layout drew unless the
// desktop's fonts need more room; the rule is frontend/textfit.h's, which the
// Win32 windows follow too.
#pragma once

class QWidget;

// Grows every label, check box and push button below `root` whose text would
// be cut off: one-line texts wider (keeping the edge their alignment names,
// a button its centre), wrapped labels taller, each up to its parent's edge
// or the nearest other control in its way. `rightAnchored` keeps its right edge.
void FitFixedTexts(QWidget* root, QWidget* rightAnchored = nullptr);
