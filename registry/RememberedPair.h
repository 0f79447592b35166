// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The two texts of the last registry write that succeeded, kept in memory for the run only:
// empty at start, never saved.
struct RememberedPair {
    QByteArray primary;
    QByteArray secondary;

    // The one pair of the process.
    static RememberedPair& process();
};
