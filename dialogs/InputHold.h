// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// While long work goes on (see longWork), the keys, clicks and close requests the user gives the
// program's windows are held and handed back in order once it is over, through the same path
// the windowing system takes, so a shortcut, a menu or a dialog opened by one of them gets the
// ones after it. Only a window marked as taking input during work (the progress window, for its
// Cancel button and close box) gets clicks at once; keys always wait.
namespace inputHold {

// Starts holding for the whole program; calls after the first do nothing.
void install();

// Lets `window` (a top-level widget) take clicks while long work goes on.
void takesInputDuringWork(QWidget& window);

} // namespace inputHold
