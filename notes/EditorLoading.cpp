// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/EditorLoading.h"

#include "notes/EditorDocument.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace editorLoading {
namespace {

// How long one piece may keep the window from its events.
constexpr qint64 kPieceMilliseconds = 40;

class PieceFiller : public QObject {
public:
    PieceFiller(QTextEdit& editor, QTextDocument& target, richText::Document document)
        : QObject(&editor), m_editor(editor), m_target(target), m_document(std::move(document)),
          m_wasReadOnly(editor.isReadOnly())
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { fillPiece(); });
    }

    // The next load replaces what this one was filling.
    void cancel()
    {
        m_editor.setReadOnly(m_wasReadOnly);
        delete this;
    }

    bool done() const { return m_next >= m_document.paragraphs.size(); }

    void fillPiece()
    {
        QElapsedTimer clock;
        clock.start();
        m_next = editorDocument::append(m_target, m_document, m_next,
                                        [&] { return clock.elapsed() >= kPieceMilliseconds; });
        settle();
    }

    void fillRest()
    {
        m_next = editorDocument::append(m_target, m_document, m_next, [] { return false; });
        settle();
    }

private:
    // While pieces are to come the editor is read-only and a timer brings the next one; after
    // the last one the editor is as it was, with an empty undo history.
    void settle()
    {
        if (!done()) {
            m_editor.setReadOnly(true);
            m_timer.start();
            return;
        }
        m_timer.stop();
        m_target.setUndoRedoEnabled(true);
        m_editor.setReadOnly(m_wasReadOnly);
        deleteLater();
    }

    QTextEdit& m_editor;
    QTextDocument& m_target;
    richText::Document m_document;
    std::size_t m_next = 0;
    bool m_wasReadOnly;
    QTimer m_timer;
};

PieceFiller* fillerOf(const QTextEdit& editor)
{
    for (QObject* child : editor.children()) {
        auto* filler = dynamic_cast<PieceFiller*>(child);
        if (filler != nullptr && !filler->done())
            return filler;
    }
    return nullptr;
}

} // namespace

void show(QTextEdit& editor, richText::Document document)
{
    if (PieceFiller* previous = fillerOf(editor))
        previous->cancel();
    const QPointer<QTextDocument> old = editor.document();
    auto* fresh = new QTextDocument(&editor);
    fresh->setDefaultFont(old->defaultFont());
    fresh->setDefaultTextOption(old->defaultTextOption());
    fresh->setDocumentMargin(old->documentMargin());
    fresh->setUndoRedoEnabled(false);

    auto* filler = new PieceFiller(editor, *fresh, std::move(document));
    filler->fillPiece();
    editor.setDocument(fresh);
    if (old != nullptr && old->parent() == &editor)
        delete old.get(); // one of ours; the editor deletes its own documents itself
}

void finish(QTextEdit& editor)
{
    if (PieceFiller* filler = fillerOf(editor))
        filler->fillRest();
}

bool loading(const QTextEdit& editor)
{
    return fillerOf(editor) != nullptr;
}

} // namespace editorLoading
