// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <cstdint>

// Reads a typed answer as a signed 32-bit integer, the way every count, bound and interval the
// user types is read: leading blanks (code 32 only), an optional sign, then decimal digits or a
// hexadecimal number introduced by "$", "x", "X", "0x" or "0X". Nothing may follow the digits.
// A decimal value must fit the 32-bit range; a hexadecimal one may have up to eight significant
// digits and is taken as a 32-bit pattern, so "$FFFFFFFF" is -1.
// Any other text fails with EConvertError ("'<text>' is not a valid integer value").
std::int32_t strToInt(QStringView text);
