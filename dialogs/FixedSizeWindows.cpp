// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/FixedSizeWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kGrown = Qt::WindowMaximized | Qt::WindowFullScreen;
constexpr const char* kWatched = "lexmorixFixedSizeWatched";
// The size and largest size a window set aside while the compositor has it maximized.
constexpr const char* kHeldSize = "lexmorixFixedSizeHeld";
constexpr const char* kHeldMaximum = "lexmorixFixedSizeHeldMaximum";

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool isFixedSize(const QWidget& widget)
{
    return widget.minimumSize() == widget.maximumSize();
}

void backToNormal(QWindow* window)
{
    window->setWindowStates(window->windowStates() & ~kGrown);
}

// A state the program or Qt's title bar asked for: the request has gone out already.
void stateRequested(QWidget* widget, QWindow* window, Qt::WindowState state)
{
    if (!(state & kGrown) || !isFixedSize(*widget))
        return;
    if (onWayland()) {
        // The compositor will answer with its maximized size, which the window must then
        // take; it is asked back once it has (see the state change it reports). The bound is
        // lifted on the window only: a message box sets its widget's fixed size again on
        // every layout.
        if (!widget->property(kHeldSize).isValid()) {
            widget->setProperty(kHeldSize, widget->size());
            widget->setProperty(kHeldMaximum, window->maximumSize());
        }
        window->setMaximumSize(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        return;
    }
    QTimer::singleShot(0, window, [window] { backToNormal(window); });
}

// A state the window system reports as applied.
void stateApplied(QWidget* widget, QWindow* window)
{
    const QVariant held = widget->property(kHeldSize);
    if (!held.isValid())
        return;
    if (window->windowStates() & kGrown) {
        // Asked once the window has taken the state: the request is made from the state the
        // window system last applied, which may still be the normal one while it is reported.
        QTimer::singleShot(0, window, [window] { backToNormal(window); });
        return;
    }
    window->setMaximumSize(widget->property(kHeldMaximum).toSize());
    widget->setProperty(kHeldSize, QVariant());
    widget->setProperty(kHeldMaximum, QVariant());
    widget->resize(held.toSize());
}

} // namespace

void FixedSizeWindows::install()
{
    static FixedSizeWindows* const guard = [] {
        auto* created = new FixedSizeWindows(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    Q_UNUSED(guard);
}

bool FixedSizeWindows::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWindow* window = widget && widget->isWindow() ? widget->windowHandle() : nullptr;
        if (window && !widget->property(kWatched).toBool() &&
            !(widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip)) {
            widget->setProperty(kWatched, true);
            const QPointer<QWidget> guarded(widget);
            connect(window, &QWindow::windowStateChanged, widget,
                    [guarded, window](Qt::WindowState state) {
                        if (guarded)
                            stateRequested(guarded, window, state);
                    });
        }
    } else if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
        // Reported by the window system to the window itself, before its widget hears of it.
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->windowHandle() == window)
                    stateApplied(widget, window);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
