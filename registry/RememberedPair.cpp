// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/RememberedPair.h"

// Made on the first call; every later call returns this same pair.
RememberedPair& RememberedPair::process()
{
    static RememberedPair pair;
    return pair;
}
