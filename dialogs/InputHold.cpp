// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/InputHold.h"

#include "dialogs/LongWork.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <memory>

namespace inputHold {
namespace {

constexpr char kTakesInput[] = "lexmorixTakesInputDuringWork";

using Delivery = QWindowSystemInterface::SynchronousDelivery;

bool takesInput(QObject* receiver)
{
    if (auto* window = qobject_cast<QWindow*>(receiver))
        return window->property(kTakesInput).toBool();
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window()->property(kTakesInput).toBool();
    return false;
}

QWindow* windowOf(QObject* receiver)
{
    if (auto* window = qobject_cast<QWindow*>(receiver))
        return window;
    if (auto* widget = qobject_cast<QWidget*>(receiver))
        return widget->window()->windowHandle();
    return nullptr;
}

// Where a key given to `receiver` was meant to go: a key that reached the progress window (a
// desktop that gave it the keyboard after all) was meant for the window it stands over.
QWindow* keyWindowOf(QObject* receiver)
{
    QWindow* window = windowOf(receiver);
    if (window && takesInput(window) && window->transientParent())
        return window->transientParent();
    return window;
}

void holdKey(QObject* receiver, const QKeyEvent& key)
{
    longWork::defer([window = QPointer<QWindow>(keyWindowOf(receiver)), type = key.type(),
                     code = key.key(), modifiers = key.modifiers(), scanCode = key.nativeScanCode(),
                     virtualKey = key.nativeVirtualKey(), nativeModifiers = key.nativeModifiers(),
                     text = key.text(), repeat = key.isAutoRepeat(), count = key.count(),
                     timestamp = key.timestamp()] {
        // Keys go where the keyboard is now, as they would have after a frozen window woke up:
        // a menu or dialog that an earlier key opened gets them.
        QWindow* target = QGuiApplication::focusWindow();
        if (!target || takesInput(target))
            target = window;
        if (!target)
            return;
        // The shortcuts first, as the windowing system's own keys take them.
        if (type == QEvent::KeyPress &&
            QWindowSystemInterface::handleShortcutEvent(target, timestamp, code, modifiers,
                                                        scanCode, virtualKey, nativeModifiers, text,
                                                        repeat, ushort(count)))
            return;
        QWindowSystemInterface::handleKeyEvent<Delivery>(target, timestamp, type, code, modifiers,
                                                         text, repeat, ushort(count));
    });
}

void holdMouse(QObject* receiver, const QMouseEvent& mouse)
{
    QWindow* window = windowOf(receiver);
    if (!window)
        return;
    const QPointF global = mouse.globalPosition();
    longWork::defer([window = QPointer<QWindow>(window), local = window->mapFromGlobal(global),
                     global, buttons = mouse.buttons(), button = mouse.button(),
                     type = mouse.type(), modifiers = mouse.modifiers(),
                     timestamp = mouse.timestamp()] {
        if (window)
            QWindowSystemInterface::handleMouseEvent<Delivery>(window, timestamp, local, global,
                                                               buttons, button, type, modifiers);
    });
}

void holdInputMethod(const QInputMethodEvent& text)
{
    longWork::defer([copy = std::shared_ptr<QInputMethodEvent>(text.clone())] {
        if (QObject* focus = QGuiApplication::focusObject())
            QCoreApplication::sendEvent(focus, copy.get());
    });
}

void holdClose(QObject* receiver)
{
    longWork::defer([window = QPointer<QWindow>(windowOf(receiver))] {
        if (window)
            QWindowSystemInterface::handleCloseEvent<Delivery>(window);
    });
}

class Holder final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::Close:
            break;
        default:
            return false;
        }
        if (!longWork::inputMustWait())
            return false;
        // The keyboard is never the progress window's: every key waits. Its Cancel button and
        // close box take a deliberate click at once.
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
                         event->type() == QEvent::ShortcutOverride ||
                         event->type() == QEvent::InputMethod;
        if (!key && takesInput(receiver))
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            holdKey(receiver, *static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::ShortcutOverride:
            // Taken, so no shortcut fires now; the key press that follows is held, and handed
            // back through the shortcuts.
            event->accept();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            holdMouse(receiver, *static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::MouseMove:
            // Only a drag: a move with no button down changes nothing.
            if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
                holdMouse(receiver, *static_cast<QMouseEvent*>(event));
            return true;
        case QEvent::InputMethod:
            holdInputMethod(*static_cast<QInputMethodEvent*>(event));
            return true;
        case QEvent::Close:
            // A close request from the windowing system (the close box) waits; one from code
            // (a dialog closing itself) goes on.
            if (!event->spontaneous())
                return false;
            event->ignore();
            holdClose(receiver);
            return true;
        default:
            // The double click is made again from the held presses; the wheel and the context
            // menu's request do not wait.
            return true;
        }
    }
};

QPointer<Holder> g_holder;

} // namespace

void install()
{
    if (g_holder || !qApp)
        return;
    g_holder = new Holder(qApp);
    qApp->installEventFilter(g_holder);
}

void takesInputDuringWork(QWidget& window)
{
    window.setProperty(kTakesInput, true);
    window.winId(); // makes the window's platform handle, which gets the events first
    if (QWindow* handle = window.windowHandle())
        handle->setProperty(kTakesInput, true);
}

} // namespace inputHold
