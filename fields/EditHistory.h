// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// The undo and redo steps of a text box. Edits that follow one another without the caret being
// moved in between make one step, so one undo takes back a typed word, not its last letter.
class EditHistory {
public:
    struct Change {
        qsizetype position = 0;
        QString removed;
        QString inserted;
        // Where the caret and the selection's other end were before the change.
        qsizetype caretBefore = 0;
        qsizetype anchorBefore = 0;
        bool opensStep = true;
    };

    // Records a change; it drops whatever could have been redone.
    void record(Change change);
    // The next change opens a new step.
    void separate() { m_separate = true; }
    void clear();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_changes.size(); }
    // The changes of the last step, newest first, now counted as undone.
    QList<Change> undoStep();
    // The changes of the next undone step, oldest first, now counted as done again.
    QList<Change> redoStep();

private:
    QList<Change> m_changes;
    qsizetype m_done = 0;
    bool m_separate = true;
};
