// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/BusyCursor.h"

#include <QApplication>

namespace {

int busyDepth = 0; // commands at work; the cursor is shown while it is above 0

void show()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void hide()
{
    QApplication::restoreOverrideCursor();
}

} // namespace

BusyCursor::BusyCursor()
{
    // Only the outermost `BusyCursor` pushes an override cursor, so each push is matched by
    // exactly one restore.
    if (busyDepth++ == 0)
        show();
}

BusyCursor::~BusyCursor()
{
    if (--busyDepth == 0)
        hide();
}

// The depth is saved and zeroed, so that a `BusyCursor` made while the dialog is open shows and
// hides the cursor on its own. For example, depth 2 hides the cursor and becomes 0; a nested
// `BusyCursor` takes it 0→1 and shows the cursor, then 1→0 and hides it; `~Lifted` sets the depth
// back to 2 and shows the cursor again.
BusyCursor::Lifted::Lifted() : m_depth(busyDepth)
{
    if (m_depth > 0)
        hide();
    busyDepth = 0;
}

BusyCursor::Lifted::~Lifted()
{
    // The saved depth replaces whatever nested use left behind, which is 0 when every nested
    // `BusyCursor` has ended.
    busyDepth = m_depth;
    if (m_depth > 0)
        show();
}

Dialogs::PromptAnswer BusyCursorDialogs::prompt(const QString& caption, const QString& label,
                                                const QString& preset)
{
    // `Lifted` lives for the whole call, so the busy cursor returns as soon as the dialog has been
    // answered.
    const BusyCursor::Lifted lifted;
    return m_dialogs.prompt(caption, label, preset);
}

std::optional<QString> BusyCursorDialogs::chooseFile(const FileDialogRequest& request)
{
    const BusyCursor::Lifted lifted;
    return m_dialogs.chooseFile(request);
}

std::optional<FileDialogAnswer>
BusyCursorDialogs::chooseFileAndFilter(const FileDialogRequest& request)
{
    const BusyCursor::Lifted lifted;
    return m_dialogs.chooseFileAndFilter(request);
}

bool BusyCursorDialogs::confirm(const QString& caption, const QString& text)
{
    const BusyCursor::Lifted lifted;
    return m_dialogs.confirm(caption, text);
}

bool BusyCursorDialogs::askYesNo(const QString& caption, const QString& text)
{
    const BusyCursor::Lifted lifted;
    return m_dialogs.askYesNo(caption, text);
}

void BusyCursorDialogs::beep()
{
    m_dialogs.beep(); // a sound, no dialog: the cursor stays
}

void BusyCursorDialogs::showError(const QString& caption, const QString& text)
{
    const BusyCursor::Lifted lifted;
    m_dialogs.showError(caption, text);
}

std::unique_ptr<Progress> BusyCursorDialogs::beginProgress(const ProgressRequest& request)
{
    return m_dialogs.beginProgress(request); // the work goes on: the cursor stays
}
