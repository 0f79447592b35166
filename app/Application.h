// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Edition.h"

class QIcon;

// Runs one edition of the program: the application object, the window and the event loop.
int runLexmorix(int& argc, char** argv, Edition edition);

// The icon of every window: the icon theme's, or the one built into the program.
QIcon applicationIcon();

// Application-wide look shared by the program and its tests: hint timing.
void applyApplicationStyle();
