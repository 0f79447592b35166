// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/Progress.h"

namespace {

int running = 0; // progress objects alive; all live on the GUI thread

} // namespace

Progress::Progress()
{
    ++running;
}

Progress::~Progress()
{
    --running;
}

bool Progress::anyRunning()
{
    return running > 0;
}
