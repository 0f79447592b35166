// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTextEdit>

// The notes editor: a QTextEdit whose copies and drags hold a long paragraph as one paragraph,
// without the seams between the pieces it is shown in (see editorDocument), and where a long
// paragraph pasted or dropped is shown in pieces as a loaded one is.
class NotesEditor final : public QTextEdit {
public:
    explicit NotesEditor(QWidget* parent = nullptr);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
};
