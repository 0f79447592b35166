// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// What the window's controls share of their look.
namespace windowLook {

// The client area's width: the top field spans it, and so the window.
inline constexpr int kClientWidth = 593;

// A font named by its height in pixels, as the window was designed at 96 dots per inch; no
// family: the window's own.
struct Font {
    const char* family = nullptr;
    int pixels = 0;
    bool bold = false;
};

inline QFont pixelFont(const Font& font)
{
    QFont made(QString::fromLatin1(font.family));
    made.setPixelSize(font.pixels);
    made.setBold(font.bold);
    return made;
}

} // namespace windowLook
