// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Keeps every fixed-size top-level window of the program (the main window, the prompts, the
// message boxes) at its size: a request to maximize one or to make it full screen is undone.
//
// On X11 the window manager offers no such button for a fixed-size window. Qt's own Wayland
// title bar draws maximize on every window, and a compositor that is then told the window kept
// its size ends the program with a protocol error. There the window takes the compositor's
// maximized size until the compositor has been asked back to the normal state, and only then
// gets its fixed size again.
class FixedSizeWindows : public QObject {
    Q_OBJECT
public:
    // Watches every window the application shows from now on; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
