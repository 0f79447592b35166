#pragma once

#include "app/Edition.h"

// Runs one edition of the program: the application object, the window and the event loop.
int runLexmorix(int& argc, char** argv, Edition edition);

// Application-wide look shared by the program and its tests: hint timing.
void applyApplicationStyle();
