// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lists/storage/ByteList.h"

#include <QByteArray>
#include <QString>

class Dialogs;

// The file lister: a folder, a file pattern and the names of the folder's files that match it,
// kept for the whole run and never shown. Hidden files are listed; folders are not. The names are
// in the user's collation order without regard to letter case, a file matched by two patterns
// twice, each name shown as shownName() shows it.
//
// Every reading of the names makes the lister's folder the working directory and leaves it there.
// The first reading happens at the first request, so that request first moves the working
// directory back to the start-up folder.
class TFileListBox {
public:
    // `directory`: the working directory when the window is created.
    explicit TFileListBox(QByteArray directory);

    const QByteArray& directory() const { return m_state.directory; }
    // One pattern or several separated by ";"; "*.*" at first.
    const QString& mask() const { return m_state.mask; }
    // The selected name's position, -1 when none is.
    int itemIndex() const { return m_state.itemIndex; }
    const ByteList& items() const { return m_state.items; }

    // Applies a path text (see PathRequest): a folder moves the lister there; a final pattern
    // becomes the file pattern; a final file name is selected, and becomes the pattern when the
    // pattern leaves it out. Patterns stay in force for later requests. An empty text changes
    // nothing but still makes the first reading. Fails with EInOutError and then leaves the lister
    // and the working directory as they were (after the first reading). Each reading runs beside
    // the window, which shows its progress through `dialogs` (none: nothing is shown).
    void applyRequest(const QString& request, Dialogs* dialogs = nullptr);

private:
    struct State {
        QByteArray directory;
        QString mask = QStringLiteral("*.*");
        ByteList items;
        int itemIndex = -1;
    };

    // Makes the state's folder the working directory and reads its names again.
    static void read(State& state, Dialogs* dialogs);
    static int indexOf(const State& state, const QString& name);
    QByteArray selectedPath() const;

    State m_state;
    bool m_read = false;
};
