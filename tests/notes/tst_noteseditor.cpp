// SPDX-License-Identifier: GPL-3.0-or-later
// The notes editor in the real window: its settings, the open, save and close commands, their
// dialogs, the window's height and the failures.
#include "app/Lexmora.h"
#include "dialogs/TFileDialog.h"
#include "fields/TComboBox.h"
#include "io/FileIO.h"
#include "notes/EditorDocument.h"
#include "notes/EditorLoading.h"
#include "notes/LazyLayout.h"
#include "notes/NotesTexts.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>

namespace {

struct Notes {
    explicit Notes(Edition edition = Edition::Full) : window(edition) { window.showAndActivate(); }

    TForm1& form() const { return window.form(); }
    QTextEdit& editor() const { return *controls::RichEdit1(window.form()); }
    bool closeEnabled() const { return window.action("CloseEditor1")->isEnabled(); }
    // Opens `name` from the working directory, or cancels the dialog for a null name.
    void open(const QString& name)
    {
        if (name.isNull())
            window.dialogs.cancelFileDialog();
        else
            window.dialogs.chooseFile(fileio::fullPath(name));
        window.trigger("OpenAs1");
    }
    // Copies the test data file `fixture` into the working directory as `name` and opens it.
    void openFixture(const char* fixture, const QString& name)
    {
        QFile file(QFINDTESTDATA(fixture));
        QVERIFY(file.open(QIODevice::ReadOnly));
        workspace.writeFile(name, file.readAll());
        open(name);
    }
    void save(const QString& name)
    {
        window.dialogs.chooseFile(fileio::fullPath(name));
        window.trigger("SaveAs1");
    }
    // The editor's text as it is saved: a long paragraph is shown in pieces.
    QString text() const { return editorDocument::read(*editor().document()).plainText(); }
    QStringList errors() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Error& error : window.dialogs.errors)
            texts << error.text;
        return texts;
    }

    TestWorkspace workspace; // first: the window starts in its working directory
    WindowFixture window;
};

int fullHeight(Edition edition)
{
    return edition == Edition::Full ? 87 : 81;
}

} // namespace

class TestNotesEditor : public QObject {
    Q_OBJECT
private slots:
    void editorAtStart_data();
    void editorAtStart();
    void openCancelledShowsTheEditor_data();
    void openCancelledShowsTheEditor();
    void fileThatCannotBeOpenedChangesNothing();
    void opensRichAndPlainText();
    void savesRichTextWhateverTheName();
    void saveBeforeShowingWritesAnEmptyDocument();
    void closeKeepsTheContent_data();
    void closeKeepsTheContent();
    void counterOverTheOpenEditor();
    void saveFailures();
    void dialogs();
    void typedTextIsSavedWithoutLengthCap();
    void enterAlwaysMakesAParagraph();
    void loadedDocumentShowsItsBeginning();
    void sizeNotGivenStaysTwelvePoints();
    void indentsAreShownAndSaved();
    void tooBigIsReported();
    void longDocumentComesInPieces();
    void onlyWhatIsShownIsLaidOut();
    void movedParagraphsLoseTheirLinesWithTheWidth();
    void longParagraphIsShownInPieces();
    void seamsAreNoCharacters();
    void contentReadInStretchesIsTheWhole();
};

void TestNotesEditor::editorAtStart_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("full") << Edition::Full << QRect(0, 80, 593, 81);
    QTest::newRow("basic") << Edition::Basic << QRect(0, 72, 593, 86);
}

void TestNotesEditor::editorAtStart()
{
    QFETCH(Edition, edition);
    QFETCH(QRect, geometry);
    Notes notes(edition);
    QTextEdit& editor = notes.editor();
    QCOMPARE(editor.geometry(), geometry);
    QVERIFY(editor.isHidden());
    QVERIFY(editor.document()->isEmpty());
    QCOMPARE(notes.form().clientSize(), QSize(593, fullHeight(edition)));
    QCOMPARE(editor.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(editor.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    QCOMPARE(editor.lineWrapMode(), QTextEdit::WidgetWidth);
    QCOMPARE(editor.alignment(), Qt::AlignHCenter);
    QCOMPARE(editor.font(), notes.form().font());

    for (const char* name : {"OpenAs1", "SaveAs1"})
        QVERIFY(notes.window.action(name)->isEnabled());
    QVERIFY(!notes.closeEnabled());
}

void TestNotesEditor::openCancelledShowsTheEditor_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<int>("openHeight");
    QTest::newRow("full") << Edition::Full << 480;
    QTest::newRow("basic") << Edition::Basic << 472;
}

void TestNotesEditor::openCancelledShowsTheEditor()
{
    QFETCH(Edition, edition);
    QFETCH(int, openHeight);
    Notes notes(edition);
    const QPoint corner = notes.form().geometry().topLeft();
    notes.open(QString());
    QVERIFY(notes.editor().isVisible());
    QCOMPARE(notes.editor().height(), 400);
    QVERIFY(notes.editor().document()->isEmpty());
    QVERIFY(notes.closeEnabled());
    QCOMPARE(notes.form().clientSize(), QSize(593, openHeight));
    QCOMPARE(notes.form().geometry().topLeft(), corner); // it grows downward
    QVERIFY(notes.errors().isEmpty());

    // Third in the tab order, after the two fields; Tab leaves it again.
    WindowFixture::press(*controls::ComboBox2(notes.form()), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &notes.editor());
    QTest::keyClick(&notes.editor(), Qt::Key_Tab);
    QVERIFY(notes.editor().document()->isEmpty());
}

void TestNotesEditor::fileThatCannotBeOpenedChangesNothing()
{
    Notes notes;
    notes.open(QStringLiteral("missing.rtf"));
    QVERIFY(notes.editor().isHidden());
    QCOMPARE(notes.editor().height(), 81);
    QVERIFY(!notes.closeEnabled());

    QDir().mkdir(QStringLiteral("folder.txt")); // opens, but is no file
    notes.open(QStringLiteral("folder.txt"));
    QVERIFY(notes.editor().isHidden());
    QVERIFY(!notes.closeEnabled());
    QVERIFY(notes.errors().isEmpty());
    QVERIFY(notes.window.dialogs.unexpected.isEmpty());
}

void TestNotesEditor::opensRichAndPlainText()
{
    Notes notes;
    notes.workspace.writeFile(QStringLiteral("plain.txt"), "first\r\n{\\b not bold}\nthird");
    notes.open(QStringLiteral("plain.txt"));
    QTextDocument& document = *notes.editor().document();
    QCOMPARE(document.toPlainText(), QStringLiteral("first\n{\\b not bold}\nthird"));
    QCOMPARE(document.blockCount(), 3);
    QCOMPARE(document.begin().blockFormat().alignment(), Qt::AlignHCenter);

    notes.workspace.writeFile(
        QStringLiteral("rich.rtf"),
        "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fcharset238 Arial;}}\\pard\\qr\\f0\\fs24 "
        "\\b \\'8eluv\\b0 ou\\par}");
    notes.open(QStringLiteral("rich.rtf"));
    const QTextDocument& rich = *notes.editor().document(); // each load brings a new one
    QCOMPARE(rich.toPlainText(), QStringLiteral("Žluvou"));
    const QTextBlock block = rich.begin();
    QCOMPARE(block.blockFormat().alignment(), Qt::AlignRight);
    const QTextFragment bold = block.begin().fragment();
    QCOMPARE(bold.text(), QStringLiteral("Žluv"));
    QVERIFY(bold.charFormat().font().bold());
    QCOMPARE(bold.charFormat().fontFamilies().toStringList(), QStringList{"Arial"});
    QCOMPARE(bold.charFormat().fontPointSize(), 12.0);
    QVERIFY(!(++block.begin()).fragment().charFormat().font().bold());
    QVERIFY(notes.errors().isEmpty());
}

void TestNotesEditor::savesRichTextWhateverTheName()
{
    Notes notes;
    notes.open(QString());
    QTextCursor cursor(notes.editor().document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Tučně"), bold);
    cursor.insertText(QStringLiteral(" plain"), QTextCharFormat());

    notes.save(QStringLiteral("notes.txt"));
    QVERIFY(!notes.closeEnabled());
    QVERIFY(notes.editor().isVisible()); // saving neither shows nor hides
    const QByteArray bytes = notes.workspace.readFile(QStringLiteral("notes.txt"));
    QVERIFY2(bytes.startsWith("{\\rtf1\\ansi\\ansicpg1250"), bytes.constData());
    QVERIFY2(bytes.contains("\\fcharset238 MS Sans Serif;"), bytes.constData());
    QVERIFY2(bytes.contains("\\fs16\\b Tu\\u269\\'e8n\\u283\\'ec"), bytes.constData());

    notes.editor().clear();
    notes.open(QStringLiteral("notes.txt"));
    QCOMPARE(notes.editor().toPlainText(), QStringLiteral("Tučně plain")); // not the markup
    QVERIFY(notes.editor().document()->begin().begin().fragment().charFormat().font().bold());
    QCOMPARE(notes.editor().document()->begin().blockFormat().alignment(), Qt::AlignHCenter);
    QVERIFY(notes.closeEnabled());
}

void TestNotesEditor::saveBeforeShowingWritesAnEmptyDocument()
{
    Notes notes;
    notes.save(QStringLiteral("empty.rtf"));
    QVERIFY(notes.editor().isHidden());
    const QByteArray bytes = notes.workspace.readFile(QStringLiteral("empty.rtf"));
    QVERIFY2(bytes.startsWith("{\\rtf1") && bytes.endsWith("}\r\n"), bytes.constData());
    notes.open(QStringLiteral("empty.rtf"));
    QVERIFY(notes.editor().document()->isEmpty());
}

void TestNotesEditor::closeKeepsTheContent_data()
{
    openCancelledShowsTheEditor_data();
}

void TestNotesEditor::closeKeepsTheContent()
{
    QFETCH(Edition, edition);
    QFETCH(int, openHeight);
    Notes notes(edition);
    notes.workspace.writeFile(QStringLiteral("a.txt"), "kept");
    notes.open(QStringLiteral("a.txt"));
    notes.window.trigger("CloseEditor1");
    QVERIFY(notes.editor().isHidden());
    QCOMPARE(notes.editor().height(), 86);
    QVERIFY(notes.closeEnabled()); // closing leaves the command as it is
    QCOMPARE(notes.form().clientSize(), QSize(593, fullHeight(edition)));

    notes.open(QString());
    QCOMPARE(notes.editor().toPlainText(), QStringLiteral("kept"));
    QCOMPARE(notes.form().clientSize(), QSize(593, openHeight));

    // Close on a hidden editor changes nothing visible.
    notes.window.trigger("CloseEditor1");
    notes.window.trigger("CloseEditor1");
    QCOMPARE(notes.form().clientSize(), QSize(593, fullHeight(edition)));
}

void TestNotesEditor::counterOverTheOpenEditor()
{
    Notes notes;
    notes.open(QString());
    notes.window.trigger("On1");
    QCOMPARE(notes.form().clientSize(), QSize(593, 480));
    notes.window.trigger("CloseEditor1");
    QCOMPARE(notes.form().clientSize(), QSize(593, 110));
}

void TestNotesEditor::saveFailures()
{
    Notes notes;
    notes.open(QString());
    QDir().mkdir(QStringLiteral("folder.rtf"));
    notes.save(QStringLiteral("folder.rtf"));
    QCOMPARE(notes.errors(),
             QStringList{QStringLiteral("Cannot create file \"%1\". Is a directory.")
                             .arg(fileio::fullPath(QStringLiteral("folder.rtf")))});
    QVERIFY(notes.closeEnabled()); // keeps its state

    notes.workspace.writeFile(QStringLiteral("old.rtf"), "old");
    notes.window.files.writes = FileFaults::Writes::Fail;
    notes.save(QStringLiteral("old.rtf"));
    notes.window.files.writes = FileFaults::Writes::Normal;
    QCOMPARE(notes.errors().value(1), QStringLiteral("Failed to Save Stream."));
    QCOMPARE(notes.workspace.readFile(QStringLiteral("old.rtf")), QByteArray("old"));
    QVERIFY(notes.closeEnabled());
}

void TestNotesEditor::dialogs()
{
    Notes notes;
    QCOMPARE(notes.form().OpenDialog2.filter(),
             QStringLiteral("Text Files|*.txt;*.rtf;*.nfo;*.inf;*.cfg;*.ini;*.wri;*.doc;*.dok;"
                            "*.notes;*.not;*.bat;*.bak"));
    QCOMPARE(notes.form().SaveDialog2.filter(),
             QStringLiteral("Rich Text File|*.rtf|Text file|*.txt|Info File|*.inf|Nfo File|*.nfo|"
                            "All Files|*.*"));
    QCOMPARE(notes.form().OpenDialog2.defaultExt(), QStringLiteral("*.rtf"));
    QCOMPARE(notes.form().SaveDialog2.defaultExt(), QStringLiteral("*.rtf"));

    ScriptedDialogs& dialogs = notes.window.dialogs;
    // A typed name without an extension gets the chosen entry's (the text is rich text all the
    // same), or ".rtf" where the entry names none; the save dialog remembers its filter.
    dialogs.chooseFile(fileio::fullPath(QStringLiteral("mine")), 1);
    notes.window.trigger("SaveAs1");
    QVERIFY(notes.workspace.exists(QStringLiteral("mine.txt")));
    dialogs.chooseFile(fileio::fullPath(QStringLiteral("mine.rtf")));
    notes.window.trigger("SaveAs1");
    dialogs.chooseFile(fileio::fullPath(QStringLiteral("mine")));
    notes.window.trigger("OpenAs1");
    QCOMPARE(dialogs.fileRequests.size(), 3);
    QCOMPARE(dialogs.fileRequests[0].filterIndex, 0);
    QCOMPARE(dialogs.fileRequests[1].filterIndex, 1);
    QCOMPARE(dialogs.fileRequests[1].fileName, fileio::fullPath(QStringLiteral("mine.txt")));
    QCOMPARE(dialogs.fileRequests[1].mode, FileDialogRequest::Mode::Save);
    QCOMPARE(dialogs.fileRequests[2].mode, FileDialogRequest::Mode::Open);
    QCOMPARE(dialogs.fileRequests[2].filterIndex, 0);
    QCOMPARE(dialogs.fileRequests[2].filter,
             QStringLiteral("Text Files (*.txt *.rtf *.nfo *.inf *.cfg *.ini *.wri *.doc *.dok "
                            "*.notes *.not *.bat *.bak)"));
    QCOMPARE(notes.form().OpenDialog2.fileName(), fileio::fullPath(QStringLiteral("mine.rtf")));
    QVERIFY(notes.editor().isVisible());

    // The list dialogs keep offering their first entry.
    dialogs.chooseFile(fileio::fullPath(QStringLiteral("list.log")), 2);
    notes.window.trigger("SaveListOtherName1");
    QCOMPARE(notes.form().SaveDialog1.filterIndex(), 0);
    QVERIFY(dialogs.unexpected.isEmpty());
}

void TestNotesEditor::typedTextIsSavedWithoutLengthCap()
{
    Notes notes;
    notes.open(QString());
    QTextEdit& editor = notes.editor();
    editor.setFocus();
    QTest::keyClicks(&editor, QStringLiteral("ab"));
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("cd"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("ab\ncd"));
    QCOMPARE(editor.document()->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);

    // Far past the 64K characters of the Windows control, before any load.
    QTextCursor cursor(editor.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QString(70000, u'x'));
    QTest::keyClicks(&editor, QStringLiteral("yz"));
    QCOMPARE(notes.text().size(), 5 + 70000 + 2);

    notes.save(QStringLiteral("typed.rtf"));
    editor.clear();
    notes.open(QStringLiteral("typed.rtf"));
    QCOMPARE(notes.text().size(), 5 + 70000 + 2);
    QVERIFY(notes.text().startsWith(QStringLiteral("ab\ncd")));
}

void TestNotesEditor::enterAlwaysMakesAParagraph()
{
    Notes notes;
    notes.open(QString());
    QTextEdit& editor = notes.editor();
    editor.setFocus();
    editor.setFontWeight(QFont::Bold);
    QTest::keyClicks(&editor, QStringLiteral("x"));
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClick(&editor, Qt::Key_Enter);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, QStringLiteral("y"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("x\n\n\ny"));
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.blockFormat().alignment(), Qt::AlignHCenter);
    const QTextBlock last = editor.document()->lastBlock();
    QVERIFY(last.begin().fragment().charFormat().font().bold());

    // Undo takes back one paragraph; Shift+Enter still breaks the line within one.
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.toPlainText(), QStringLiteral("x\n\n\ny"));
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(editor.document()->blockCount(), 4);
}

void TestNotesEditor::loadedDocumentShowsItsBeginning()
{
    Notes notes;
    QByteArray lines;
    for (int i = 1; i <= 200; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    notes.workspace.writeFile(QStringLiteral("long.txt"), lines);
    for (int time = 0; time < 2; ++time) {
        notes.open(QStringLiteral("long.txt"));
        QApplication::processEvents();
        QCOMPARE(notes.editor().textCursor().position(), 0);
        QCOMPARE(notes.editor().verticalScrollBar()->value(), 0);
        QVERIFY(notes.editor().verticalScrollBar()->maximum() > 0);
        notes.window.trigger("CloseEditor1");
    }
}

// A document that names no size opens, and is saved, at RTF's default 12 points, not in the
// window's small font.
void TestNotesEditor::sizeNotGivenStaysTwelvePoints()
{
    Notes notes;
    notes.openFixture("data/libreoffice-no-sizes.rtf", QStringLiteral("page.rtf"));
    QCOMPARE(notes.editor().document()->begin().begin().fragment().charFormat().fontPointSize(),
             12.0);
    notes.save(QStringLiteral("again.rtf"));
    const QByteArray saved = notes.workspace.readFile(QStringLiteral("again.rtf"));
    QVERIFY2(saved.contains("\\fs24") && !saved.contains("\\fs16"), saved.constData());

    // Plain text keeps the window's font.
    notes.workspace.writeFile(QStringLiteral("plain.txt"), "plain");
    notes.open(QStringLiteral("plain.txt"));
    QCOMPARE(notes.editor().document()->begin().begin().fragment().charFormat().font().resolve(
                 notes.editor().font()),
             notes.form().font());
}

// LibreOffice's indents and spacing reach the editor's paragraphs and come back in the save.
void TestNotesEditor::indentsAreShownAndSaved()
{
    Notes notes;
    notes.openFixture("data/libreoffice-indents.rtf", QStringLiteral("indents.rtf"));
    const QTextBlock first = notes.editor().document()->begin();
    QCOMPARE(first.blockFormat().leftMargin(), 1134 / 15.0); // 2 cm: 1134 twips, 15 to a pixel
    QCOMPARE(first.blockFormat().topMargin(), 283 / 15.0);
    const QTextBlockFormat hanging = first.next().blockFormat();
    QCOMPARE(hanging.textIndent(), -283 / 15.0);
    QCOMPARE(hanging.rightMargin(), 1701 / 15.0);
    const QTextBlockFormat spaced = first.next().next().next().blockFormat();
    QCOMPARE(spaced.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    QCOMPARE(spaced.lineHeight(), 150.0);
    // Laid out where they say: the text begins at the indent, past the document's margin.
    const qreal margin = notes.editor().document()->documentMargin();
    QTextCursor caret(first);
    QVERIFY(qAbs(notes.editor().cursorRect(caret).center().x() - (margin + 1134 / 15.0)) < 3);
    caret = QTextCursor(first.next());
    QVERIFY(qAbs(notes.editor().cursorRect(caret).center().x() - (margin + 284 / 15.0)) < 3);
    caret.movePosition(QTextCursor::Down);
    QVERIFY(qAbs(notes.editor().cursorRect(caret).center().x() - (margin + 567 / 15.0)) < 3);

    notes.save(QStringLiteral("again.rtf"));
    const QByteArray saved = notes.workspace.readFile(QStringLiteral("again.rtf"));
    for (const char* words : {"\\li1134\\sb283\\sa142", "\\li567\\ri1701\\fi-283\\sa283",
                              "\\qc\\fi850\\sa283", "\\sa283\\sl360\\slmult1"})
        QVERIFY2(saved.contains(words), words);
}

// A file too big to edit is a failed load, reported, never a file silently not opened.
void TestNotesEditor::tooBigIsReported()
{
    Notes notes;
    QFile file(QStringLiteral("huge.rtf"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(4) << 40)); // sparse, 4 TiB
    file.close();
    notes.open(QStringLiteral("huge.rtf"));
    QCOMPARE(notes.errors(), QStringList{QStringLiteral("Failed to Load Stream.")});
    QVERIFY(notes.editor().isHidden());
    QVERIFY(!notes.closeEnabled());
}

// A long document shows its beginning at once and comes in whole soon after, the window
// painting meanwhile; as during other long work, keys and commands given meanwhile wait and
// follow in order: a save writes the whole document, a second load replaces it.
void TestNotesEditor::longDocumentComesInPieces()
{
    Notes notes;
    QByteArray text;
    for (int i = 0; i < 80000; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    notes.workspace.writeFile(QStringLiteral("long.txt"), text);
    QTextEdit& editor = notes.editor();

    notes.open(QStringLiteral("long.txt"));
    QVERIFY(editor.isVisible());
    QVERIFY(editor.document()->begin().text() == QStringLiteral("line 0"));
    QVERIFY2(editor.document()->blockCount() < 80000, "all in before the window's events");
    QVERIFY(editor.isReadOnly());
    editor.setFocus();
    QTest::keyClicks(&editor, QStringLiteral("typed "));
    notes.save(QStringLiteral("early.rtf"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("early.rtf")), 60000);
    QCOMPARE(editor.document()->blockCount(), 80000);
    QVERIFY(!editor.isReadOnly());
    QVERIFY(notes.workspace.readFile(QStringLiteral("early.rtf")).contains("line 79999\\par"));
    QCOMPARE(editor.document()->begin().text(), QStringLiteral("typed line 0"));

    notes.open(QStringLiteral("long.txt"));
    notes.workspace.writeFile(QStringLiteral("short.txt"), "short");
    notes.open(QStringLiteral("short.txt"));
    QTRY_COMPARE_WITH_TIMEOUT(editor.toPlainText(), QStringLiteral("short"), 60000);
    QVERIFY(!editor.isReadOnly());
    QVERIFY(!editorLoading::loading(editor));
    QTest::qWait(50);
    QCOMPARE(editor.toPlainText(), QStringLiteral("short"));
}

// A paragraph laid out before an edit that adds one above it loses its lines with the next width,
// as the others do: the layout follows it under its new number.
void TestNotesEditor::movedParagraphsLoseTheirLinesWithTheWidth()
{
    QTextDocument document;
    document.setDocumentLayout(new LazyLayout(&document));
    QTextCursor cursor(&document);
    for (int i = 0; i < 10; ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(u"paragraph %1"_qs.arg(i));
    }
    document.setPageSize(QSizeF(300, 1000));
    document.documentLayout()->blockBoundingRect(document.findBlockByNumber(5));
    QVERIFY(document.findBlockByNumber(5).layout()->lineCount() > 0);
    QTextCursor(&document).insertBlock(); // a paragraph above them all
    QVERIFY(document.findBlockByNumber(6).layout()->lineCount() > 0);
    document.setPageSize(QSizeF(200, 1000));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        QCOMPARE(block.layout()->lineCount(), 0);
}

// Of a long document the editor lays out what it shows: the beginning, then the end after a jump
// there, where a click puts the caret on the line clicked and a key goes there.
void TestNotesEditor::onlyWhatIsShownIsLaidOut()
{
    Notes notes;
    QByteArray text;
    for (int i = 0; i < 50000; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    notes.workspace.writeFile(QStringLiteral("long.txt"), text);
    notes.open(QStringLiteral("long.txt"));
    QTextEdit& editor = notes.editor();
    QTRY_VERIFY_WITH_TIMEOUT(!editor.isReadOnly(), 60000);
    QTest::qWait(20);
    auto laidOut = [&] {
        int count = 0;
        for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
            count += block.layout()->lineCount() > 0 ? 1 : 0;
        return count;
    };
    QVERIFY2(laidOut() < 200, qPrintable(QString::number(laidOut())));

    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    QTest::qWait(20);
    QVERIFY(editor.verticalScrollBar()->value() >
            editor.verticalScrollBar()->maximum() - editor.viewport()->height());
    QVERIFY(laidOut() < 400);
    const QTextBlock last = editor.document()->lastBlock();
    const QRect lastLine = editor.cursorRect(QTextCursor(last.previous()));
    QVERIFY(editor.viewport()->rect().contains(lastLine.center()));
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, {}, lastLine.center());
    QCOMPARE(editor.textCursor().block().text(), QStringLiteral("line 49998"));
    QTest::keyClick(&editor, Qt::Key_Home);
    QTest::keyClicks(&editor, QStringLiteral(">"));
    QCOMPARE(last.previous().text(), QStringLiteral(">line 49998"));
}

// A paragraph of 200 KB (a log without line ends) is shown in short blocks, so neither the load
// nor a key lays out all of it; what is saved is still the one paragraph.
void TestNotesEditor::longParagraphIsShownInPieces()
{
    Notes notes;
    QByteArray line;
    for (int i = 0; line.size() < 200000; ++i)
        line += "entry " + QByteArray::number(i) + (i % 7 == 0 ? ";" : " ");
    notes.workspace.writeFile(QStringLiteral("one.log"), line + "\nsecond\n");
    notes.open(QStringLiteral("one.log"));
    QTextEdit& editor = notes.editor();
    QTRY_VERIFY(!editor.isReadOnly());
    QTextDocument& document = *editor.document();
    QVERIFY(document.blockCount() > 40);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() <= editorDocument::kDisplayPieceCharacters + 1);
    QCOMPARE(notes.text(), QString::fromLatin1(line) + QStringLiteral("\nsecond"));

    notes.save(QStringLiteral("one.rtf"));
    const QByteArray saved = notes.workspace.readFile(QStringLiteral("one.rtf"));
    QCOMPARE(saved.count("\\par\r\n"), 2);
    QVERIFY(saved.contains(line.left(100)) && saved.contains(line.right(100)));
    notes.open(QStringLiteral("one.rtf"));
    QTRY_VERIFY(!editor.isReadOnly());
    QCOMPARE(notes.text(), QString::fromLatin1(line) + QStringLiteral("\nsecond"));

    // Enter in a piece makes one new paragraph, and the pieces after it belong to that one.
    QTextCursor cursor(editor.document()->findBlockByNumber(3));
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 10);
    const int at = cursor.position() - (3 + 0); // three seams before it are no characters
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_Return);
    const QString expected =
        QString::fromLatin1(line).insert(at, u'\n') + QStringLiteral("\nsecond");
    QCOMPARE(notes.text(), expected);
    QTest::keyClicks(&editor, QStringLiteral("typed"));
    QCOMPARE(notes.text(), QString(expected).insert(at + 1, QStringLiteral("typed")));
}

// The save takes the editor's content a stretch of blocks at a time: stretches that end inside
// a paragraph cut into pieces, or between runs of other formats, give the content read in one go.
void TestNotesEditor::contentReadInStretchesIsTheWhole()
{
    richText::Document source;
    source.paragraphs.clear();
    for (int i = 0; i < 400; ++i) {
        richText::Paragraph paragraph;
        paragraph.alignment = i % 3 == 0 ? richText::Alignment::Center : richText::Alignment::Left;
        richText::CharFormat format;
        format.bold = i % 2 == 0;
        format.halfPoints = 20 + 2 * (i % 4);
        // Every 50th paragraph is long enough to go into the editor as several blocks.
        const QString text = QStringLiteral("paragraph %1 ").arg(i).repeated(i % 50 == 7 ? 900 : 1);
        paragraph.append(text, format);
        format.italic = true;
        paragraph.append(QStringLiteral("italic"), format);
        source.paragraphs.push_back(paragraph);
    }
    QTextDocument document;
    editorDocument::append(document, source, 0, [] { return false; });
    QVERIFY(document.blockCount() > int(source.paragraphs.size()) + 8);

    const richText::Document whole = editorDocument::read(document);
    QCOMPARE(qsizetype(whole.paragraphs.size()), qsizetype(source.paragraphs.size()));
    editorDocument::Reader reader(document);
    int stretches = 1;
    qint64 done = 0;
    while (!reader.readFor(std::chrono::nanoseconds(0))) {
        QVERIFY(reader.done() > done && reader.done() < reader.total());
        done = reader.done();
        ++stretches;
    }
    QVERIFY(stretches > 5);
    QCOMPARE(reader.done(), reader.total());
    QVERIFY(reader.take() == whole);
}

// The caret at a seam between two pieces: Backspace and Delete take a character, as anywhere
// else in a paragraph, and a copy over the seam holds no line break.
void TestNotesEditor::seamsAreNoCharacters()
{
    Notes notes;
    const QByteArray line = QByteArray(3 * editorDocument::kDisplayPieceCharacters, 'a') + "END";
    notes.workspace.writeFile(QStringLiteral("one.txt"), line);
    notes.open(QStringLiteral("one.txt"));
    QTextEdit& editor = notes.editor();
    QTRY_VERIFY(!editor.isReadOnly());
    const QTextBlock second = editor.document()->begin().next();
    QVERIFY(editorDocument::continuesParagraph(second));

    QTextCursor cursor(second);
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QCOMPARE(notes.text().size(), line.size() - 1);
    QCOMPARE(editor.document()->blockCount(), 4); // pieces of 4096, 4096, 4096 and 3
    QVERIFY(editor.textCursor().atBlockEnd());    // at the end of the first piece
    QTest::keyClick(&editor, Qt::Key_Delete);
    QCOMPARE(notes.text().size(), line.size() - 2);
    QCOMPARE(editor.document()->blockCount(), 4); // pieces of 4096, 4096, 4096 and 3

    cursor = editor.textCursor();
    cursor.setPosition(cursor.position() - 5);
    cursor.setPosition(cursor.position() + 12, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.copy();
    QCOMPARE(QApplication::clipboard()->text(), QString(11, u'a'));

    // A long line pasted is cut into pieces too, and saved as the one paragraph it is.
    const QString pasted = QString(5 * editorDocument::kDisplayPieceCharacters, u'p');
    QApplication::clipboard()->setText(pasted);
    editor.moveCursor(QTextCursor::End);
    const QString before = notes.text();
    editor.paste();
    QCOMPARE(notes.text(), before + pasted);
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.length() <= editorDocument::kDisplayPieceCharacters + 1);
}

QTEST_MAIN(TestNotesEditor)
#include "tst_noteseditor.moc"
