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
        // The change replaced the whole text. Its text that is the text box's at the time (the
        // removed one while it is undone, the inserted one while it is done) may then be kept
        // there alone, moved out of the change.
        bool whole = false;
        bool opensStep = true;
    };

    // Records a change; it drops whatever could have been redone.
    void record(Change change);
    // The next change opens a new step.
    void separate() { m_separate = true; }
    void clear();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_changes.size(); }
    // The changes of the last step, newest first, now counted as undone; those of the next undone
    // step, oldest first, now counted as done again. They stay the history's, and whoever applies
    // them may move their texts in and out while doing so (a text of a hundred megabytes is not
    // copied for an undo); they are good until the next change is recorded.
    QList<Change*> undoStep();
    QList<Change*> redoStep();

private:
    QList<Change> m_changes;
    qsizetype m_done = 0;
    bool m_separate = true;
};
