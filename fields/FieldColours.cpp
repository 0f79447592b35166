// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/FieldColours.h"

#include <QPalette>

#include <cstdlib>

namespace fieldColours {

bool standsOut(const QColor& a, const QColor& b)
{
    // Sums the channel differences on a 0..765 scale. Example: white against (200,200,200) gives
    // 165 and stands out; against (230,230,230) it gives 75 and does not.
    const int distance = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                         std::abs(a.blue() - b.blue());
    return distance >= 96;
}

QColor readable(const QColor& wanted, const QColor& background, const QColor& otherwise)
{
    return standsOut(wanted, background) ? wanted : otherwise;
}

Selection selection(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    if (standsOut(highlight, base))
        return {highlight, palette.color(QPalette::HighlightedText)};
    // The fallback paints a selection as text-coloured over the base, which stands out as long as
    // the text itself is readable.
    return {palette.color(QPalette::Text), base};
}

} // namespace fieldColours
