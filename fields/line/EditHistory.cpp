// SPDX-License-Identifier: GPL-3.0-or-later
#include "fields/line/EditHistory.h"

// Undone changes are dropped first; the change opens a step only after separate, clear, an undo or
// a redo, and otherwise joins the last step.
void EditHistory::record(Change change)
{
    m_changes.resize(m_done);
    change.opensStep = m_separate;
    m_changes.append(std::move(change));
    m_done = m_changes.size();
    m_separate = false;
}

void EditHistory::clear()
{
    m_changes.clear();
    m_done = 0;
    m_separate = true;
}

QList<EditHistory::Change*> EditHistory::undoStep()
{
    QList<Change*> step;
    while (m_done > 0) {
        Change& change = m_changes[--m_done];
        step.append(&change);
        if (change.opensStep)
            break;
    }
    m_separate = true;
    return step;
}

// Unlike undoStep, this leaves out the change that opens the next step, so a redo stops where an
// undo would begin.
QList<EditHistory::Change*> EditHistory::redoStep()
{
    QList<Change*> step;
    while (m_done < m_changes.size()) {
        step.append(&m_changes[m_done++]);
        if (m_done < m_changes.size() && m_changes.at(m_done).opensStep)
            break;
    }
    m_separate = true;
    return step;
}
