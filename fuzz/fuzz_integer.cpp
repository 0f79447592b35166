// SPDX-License-Identifier: GPL-3.0-or-later
// Reading typed integers: any text either gives a value or fails with EConvertError, and every
// 32-bit value written in decimal or as a "$" hexadecimal pattern reads back as itself.
#include "FuzzText.h"
#include "io/Exceptions.h"
#include "io/IntegerConversion.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::int32_t value = input.ConsumeIntegral<std::int32_t>();
    fuzzText::require(strToInt(QString::number(value)) == value, "a decimal value reads back");
    fuzzText::require(strToInt(u'$' + QString::number(std::uint32_t(value), 16)) == value,
                      "a hexadecimal pattern reads back");

    const QString text = fuzzText::consume(input);
    try {
        (void)strToInt(text);
    } catch (const EConvertError&) {
    }
    return 0;
}
