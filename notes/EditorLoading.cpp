// SPDX-License-Identifier: GPL-3.0-or-later
#include "notes/EditorLoading.h"

#include "dialogs/BackgroundWork.h"
#include "dialogs/LongWork.h"
#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "notes/EditorDocument.h"
#include "notes/LazyLayout.h"
#include "notes/NotesFile.h"
#include "notes/NotesTexts.h"
#include "notes/RtfReader.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <malloc.h>
#include <memory>

namespace editorLoading {
namespace {

// How long one piece may keep the window from its events.
constexpr qint64 kPieceMilliseconds = 40;

// Puts the next paragraphs in until `enough` says so; returns how much of the whole is in, from
// 0 to 1.
using Fill = std::function<double(const std::function<bool()>& enough)>;

[[noreturn]] void failLoad()
{
    throw EOutOfResources(QString::fromLatin1(notesTexts::failedToLoadStream));
}

class PieceFiller : public QObject {
public:
    PieceFiller(QTextEdit& editor, Fill fill, Dialogs* dialogs, const Source& source)
        : QObject(&editor), m_editor(editor), m_fill(std::move(fill)), m_dialogs(dialogs),
          m_source(source), m_wasReadOnly(editor.isReadOnly())
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Nothing may cross into the event loop: memory that runs out after all (it was
            // measured before the read) leaves what is in.
            try {
                fillPiece();
            } catch (const Exception&) {
            }
        });
    }

    // The next load replaces what this one was filling.
    void cancel()
    {
        m_editor.setReadOnly(m_wasReadOnly);
        delete this;
    }

    bool done() const { return m_done >= 1; }

    void fillPiece()
    {
        QElapsedTimer clock;
        clock.start();
        fill([&] { return clock.elapsed() >= kPieceMilliseconds; });
    }

    void fillRest()
    {
        fill([] { return false; });
    }

private:
    void fill(const std::function<bool()>& enough)
    {
        try {
            m_done = m_fill(enough);
        } catch (const std::bad_alloc&) {
            m_done = 1; // what is in stays; the rest is not read
            settle();
            failLoad();
        }
        settle();
    }

    // While pieces are to come the editor is read-only, the program's input waits as it does for
    // other long work, and a timer brings the next piece, with a progress once it takes long;
    // after the last one the editor is as it was, with an empty undo history.
    void settle()
    {
        if (!done()) {
            m_editor.setReadOnly(true);
            if (!m_work)
                m_work.emplace();
            if (!m_progress && m_dialogs && m_source.size > 0)
                m_progress =
                    m_dialogs->beginProgress({QStringLiteral("Reading"), m_source.path,
                                              m_source.size, ProgressRequest::Unit::Bytes, false});
            if (m_progress)
                m_progress->advance(qint64(m_done * double(m_source.size)));
            m_timer.start();
            return;
        }
        m_timer.stop();
        m_progress.reset();
        m_editor.document()->setUndoRedoEnabled(true);
        m_fill = nullptr; // what the load held is no longer needed
        m_editor.setReadOnly(m_wasReadOnly);
        m_work.reset();
        ::malloc_trim(0); // the memory the load needed on the way goes back to the system
        deleteLater();
    }

    QTextEdit& m_editor;
    Fill m_fill;
    Dialogs* m_dialogs;
    Source m_source;
    double m_done = 0;
    bool m_wasReadOnly;
    QTimer m_timer;
    std::optional<longWork::Work> m_work;
    std::unique_ptr<Progress> m_progress;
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

// Gives the editor a new, empty document in its own settings, filled by what `makeFill` makes
// for it from here on.
void start(QTextEdit& editor, const std::function<Fill(QTextDocument&)>& makeFill, Dialogs* dialogs,
           const Source& source)
{
    if (PieceFiller* previous = fillerOf(editor))
        previous->cancel();
    const QPointer<QTextDocument> old = editor.document();
    auto* fresh = new QTextDocument(&editor);
    fresh->setDefaultFont(old->defaultFont());
    fresh->setDefaultTextOption(old->defaultTextOption());
    fresh->setDocumentMargin(old->documentMargin());
    fresh->setUndoRedoEnabled(false);
    fresh->setDocumentLayout(new LazyLayout(fresh));

    auto* filler = new PieceFiller(editor, makeFill(*fresh), dialogs, source);
    editor.setDocument(fresh);
    if (old != nullptr && old->parent() == &editor)
        delete old.get(); // one of ours; the editor deletes its own documents itself
    filler->fillPiece();
}

} // namespace

void show(QTextEdit& editor, richText::Document document, Dialogs* dialogs, const Source& source)
{
    auto shared = std::make_shared<richText::Document>(std::move(document));
    start(
        editor,
        [shared](QTextDocument& target) -> Fill {
            return [shared, &target, next = std::size_t(0)](const auto& enough) mutable {
                const std::size_t from = next;
                next = editorDocument::append(target, *shared, next, enough);
                // What is in the editor is not needed twice.
                for (std::size_t i = from; i < next; ++i)
                    shared->paragraphs[i] = richText::Paragraph{};
                // A document of no paragraphs is all in at once.
                return shared->paragraphs.empty()
                           ? 1.0
                           : double(next) / double(shared->paragraphs.size());
            };
        },
        dialogs, source);
}

void show(QTextEdit& editor, editorDocument::PlainText text, Dialogs* dialogs, const Source& source)
{
    auto shared = std::make_shared<editorDocument::PlainText>(std::move(text));
    start(
        editor,
        [shared](QTextDocument& target) -> Fill {
            return [shared, &target, next = shared->start](const auto& enough) mutable {
                next = editorDocument::append(target, *shared, next, enough);
                const qsizetype size = shared->bytes.size();
                return next >= size ? 1.0 : double(next) / double(size);
            };
        },
        dialogs, source);
}

void load(QTextEdit& editor, const QString& fileName, const TextCodec& codec,
          richText::Alignment plainAlignment, const fileio::FileSystem& files, Dialogs* dialogs)
{
    // Reading and parsing go on beside the window; only the editor's document is built on it.
    QByteArray bytes;
    qint64 size = 0;
    std::optional<richText::Document> rich;
    const backgroundWork::Work work = [&](backgroundWork::Meter& meter) {
        bytes = notesFile::readBytes(fileName, files, [&](qint64 done, qint64 total) {
            meter.total = total;
            meter.done = done;
        });
        size = bytes.size();
        if (rtfReader::looksLikeRtf(bytes)) {
            rich = rtfReader::read(bytes);
            if (rich)
                bytes = QByteArray();
        }
    };
    Source source{fileio::fullPath(fileName), 0};
    const std::vector<std::exception_ptr> failures = backgroundWork::run(
        dialogs, {QStringLiteral("Reading"), source.path, 0, ProgressRequest::Unit::Bytes, false},
        {work});
    try {
        if (failures[0])
            std::rethrow_exception(failures[0]);
        source.size = size;
        if (rich)
            show(editor, std::move(*rich), dialogs, source);
        else
            show(editor, editorDocument::PlainText(std::move(bytes), codec, plainAlignment),
                 dialogs, source);
    } catch (const std::bad_alloc&) {
        failLoad();
    }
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
