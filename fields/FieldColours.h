// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QPalette;

// The fields' colours come from the desktop's palette, light or dark; where a colour would not
// stand out from what lies under it, another role of the palette takes its place.
namespace fieldColours {

// Whether text or a mark in `a` can be told from `b`.
bool standsOut(const QColor& a, const QColor& b);

// `wanted` where it stands out from `background`, `otherwise` where it does not.
QColor readable(const QColor& wanted, const QColor& background, const QColor& otherwise);

// How selected text or a highlighted row is painted over `palette`'s base colour: the palette's
// highlight, or the text colour on the base colour where the highlight would not stand out from
// the base (the secondary field's background is the highlight colour).
struct Selection {
    QColor background;
    QColor text;
};
Selection selection(const QPalette& palette);

} // namespace fieldColours
