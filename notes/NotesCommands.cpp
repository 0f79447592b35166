// SPDX-License-Identifier: GPL-3.0-or-later
// The notes editor's commands: open a file into it, save it, close it.
#include "app/Lexmora.h"
#include "dialogs/BackgroundWork.h"
#include "dialogs/LongWork.h"
#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "notes/EditorDocument.h"
#include "notes/EditorLoading.h"
#include "notes/NotesFile.h"

#include <QAction>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTextEdit>

namespace {

constexpr int kOpenHeight = 400;
constexpr int kClosedHeight = 86;

void setCloseEditorEnabled(TForm1& form, bool enabled)
{
    if (auto* item = form.findChild<QAction*>(QStringLiteral("CloseEditor1")))
        item->setEnabled(enabled);
}

} // namespace

void TForm1::OpenAs1Click()
{
    try {
        if (const std::optional<QString> fileName = OpenDialog2.execute(dialogs())) {
            editorLoading::load(*RichEdit1, *fileName, m_codec, richText::Alignment::Center,
                                files(), &dialogs());
            // A loaded document is read from its beginning, the first time as every time.
            RichEdit1->setTextCursor(QTextCursor(RichEdit1->document()));
            RichEdit1->horizontalScrollBar()->setValue(0);
            RichEdit1->verticalScrollBar()->setValue(0);
        }
    } catch (const EFOpenError&) {
        // A file that cannot be opened leaves the editor as it was, without a word.
        return;
    }
    RichEdit1->resize(RichEdit1->width(), kOpenHeight);
    RichEdit1->show();
    setCloseEditorEnabled(*this, true);
}

void TForm1::SaveAs1Click()
{
    const std::optional<QString> fileName = SaveDialog2.execute(dialogs());
    if (!fileName)
        return;
    editorLoading::finish(*RichEdit1);
    // The editor's content is taken on the window's thread, a stretch at a time with the window
    // repainting in between while the user's input waits as under any long work; the RTF is made
    // and written beside the window.
    richText::Document document;
    {
        const longWork::Work holdingInput;
        editorDocument::Reader reader(*RichEdit1->document());
        while (!reader.readFor(editorDocument::kReadStretch))
            QCoreApplication::processEvents();
        document = reader.take();
    }
    const backgroundWork::Work work = [&](backgroundWork::Meter& meter) {
        notesFile::save(*fileName, document, files(), [&](qint64 done, qint64 total) {
            meter.total = total;
            meter.done = done;
        });
    };
    const std::vector<std::exception_ptr> failures =
        backgroundWork::run(&dialogs(),
                            {QStringLiteral("Saving"), fileio::fullPath(*fileName), 0,
                             ProgressRequest::Unit::Bytes, false},
                            {work});
    if (failures[0])
        std::rethrow_exception(failures[0]);
    setCloseEditorEnabled(*this, false);
}

void TForm1::CloseEditor1Click()
{
    RichEdit1->resize(RichEdit1->width(), kClosedHeight);
    RichEdit1->hide();
}
