// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which of the two programs is running: both are built from the same code, and the reduced one
// leaves out some commands, controls and one rule of the primary field.
enum class Edition { Full, Basic };
