// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/Progress.h"

// The Work member marks long work from construction to destruction.
Progress::Progress() = default;

Progress::~Progress() = default;

bool Progress::anyRunning()
{
    return longWork::running();
}
