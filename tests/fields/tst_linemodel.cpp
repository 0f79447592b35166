// SPDX-License-Identifier: GPL-3.0-or-later
// The text box's editing model on its own, without a widget or a display: caret stops, edits,
// undo steps, the insert filter and what it tells the box.
#include "fields/line/CaretStops.h"
#include "fields/line/LineModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// What the model told its box, in order, as short texts.
struct Told {
    QStringList events;
    explicit Told(LineModel& model)
    {
        QObject::connect(&model, &LineModel::textReplaced,
                         [this](qsizetype at, const QString& out, const QString& in) {
                             events.append(u"replaced %1 '%2' '%3'"_qs.arg(at).arg(out, in));
                         });
        QObject::connect(&model, &LineModel::textSet, [this](const QString& previous) {
            events.append(u"set over '%1'"_qs.arg(previous));
        });
        QObject::connect(&model, &LineModel::caretPlaced,
                         [this](qsizetype previous, bool selectionMoved) {
                             events.append(u"placed from %1%2"_qs.arg(previous).arg(
                                 selectionMoved ? u", selection moved"_qs : QString()));
                         });
        QObject::connect(&model, &LineModel::textEdited, [this](const QString& text) {
            events.append(u"edited '%1'"_qs.arg(text));
        });
    }
    QStringList take() { return std::exchange(events, {}); }
};

} // namespace

class TestLineModel : public QObject {
    Q_OBJECT
private slots:
    void caretStops_data();
    void caretStops();
    void wordStepsLookOnlyNearTheCaret();

    void editsAndWhatTheBoxIsTold();
    void undoStepsFollowTheCaret();
    void userTextPassesTheFilter();
    void dropMovesTheSelectionAsOneStep();
    void doubleClickSelectsTheWord();
    void longTextEditsAtEitherEnd_data();
    void longTextEditsAtEitherEnd();
    void inputMethodCommitsAndComposes();
};

void TestLineModel::caretStops_data()
{
    QTest::addColumn<bool>("words");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    // Word steps as a line edit takes them: a word and the blanks after it, a run of punctuation
    // marks is a word of its own, and what is shown as a blank counts as one.
    QTest::newRow("word: start of words") << true << u"one two three"_qs << 0 << 4 << 0;
    QTest::newRow("word: inside a word") << true << u"one two three"_qs << 5 << 8 << 4;
    QTest::newRow("word: at the end") << true << u"one two three"_qs << 13 << 13 << 8;
    QTest::newRow("word: several blanks") << true << u"one   two"_qs << 1 << 6 << 0;
    QTest::newRow("word: from a blank") << true << u"one   two"_qs << 5 << 6 << 0;
    QTest::newRow("word: punctuation ends a word") << true << u"end.start"_qs << 0 << 3 << 0;
    QTest::newRow("word: a run of punctuation") << true << u"a..,;b"_qs << 1 << 5 << 0;
    QTest::newRow("word: back over punctuation") << true << u"a..,;b"_qs << 5 << 6 << 1;
    QTest::newRow("word: underscore is a letter") << true << u"snake_case word"_qs << 0 << 11 << 0;
    QTest::newRow("word: tab is a blank") << true << u"a\tb"_qs << 0 << 2 << 0;
    QTest::newRow("word: control character as a blank") << true << u"a\u0001b"_qs << 0 << 2 << 0;
    QTest::newRow("word: no-break space is a blank") << true << u"a\u00a0b"_qs << 2 << 3 << 0;
    QTest::newRow("word: accented letters")
        << true << u"\u00e9t\u00e9 e\u0301t\u00e9"_qs << 0 << 4 << 0;
    QTest::newRow("word: surrogate pairs") << true << u"\U0001F600\U0001F600 x"_qs << 0 << 5 << 0;
    QTest::newRow("word: empty") << true << QString() << 0 << 0 << 0;
    // Character steps: a character as the user sees it. Shown as a blank, a control character
    // takes an accent after it, as a blank does.
    QTest::newRow("character: letters") << false << u"abc"_qs << 1 << 2 << 0;
    QTest::newRow("character: a letter with its accent") << false << u"xe\u0301y"_qs << 1 << 3 << 0;
    QTest::newRow("character: back over an accent") << false << u"xe\u0301y"_qs << 3 << 4 << 1;
    QTest::newRow("character: surrogate pair") << false << u"a\U0001F600b"_qs << 1 << 3 << 0;
    QTest::newRow("character: emoji with its modifier")
        << false << u"a\U0001F44D\U0001F3FDb"_qs << 1 << 5 << 0;
    QTest::newRow("character: back over the emoji")
        << false << u"a\U0001F44D\U0001F3FDb"_qs << 5 << 6 << 1;
    QTest::newRow("character: control character and accent")
        << false << u"a\u0001\u0301b"_qs << 1 << 3 << 0;
    QTest::newRow("character: at the ends") << false << u"ab"_qs << 2 << 2 << 1;
    QTest::newRow("character: at the start") << false << u"ab"_qs << 0 << 1 << 0;
}

void TestLineModel::caretStops()
{
    QFETCH(bool, words);
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, next);
    QFETCH(int, previous);
    QCOMPARE(words ? caretStops::nextWord(text, from) : caretStops::nextCharacter(text, from),
             next);
    QCOMPARE(words ? caretStops::previousWord(text, from)
                   : caretStops::previousCharacter(text, from),
             previous);
}

void TestLineModel::wordStepsLookOnlyNearTheCaret()
{
    // A run without blanks longer than the reach is crossed a reach at a time, never splitting a
    // surrogate pair at its edge.
    const qsizetype reach = caretStops::kWordReach;
    QString text = u"ab "_qs + QString(3 * reach, u'x') + u" end"_qs;
    const qsizetype runEnd = 3 + 3 * reach;
    QCOMPARE(caretStops::nextWord(text, 3), 3 + reach);
    QCOMPARE(caretStops::previousWord(text, runEnd), runEnd - reach);
    QCOMPARE(caretStops::nextWord(text, runEnd - reach / 2), runEnd + 1);
    QCOMPARE(caretStops::previousWord(text, 3 + reach / 2), 3);
    text.replace(3 + reach - 1, 2, u"\U0001F600"_qs);
    QCOMPARE(caretStops::nextWord(text, 3), 3 + reach - 1);

    // In the model: Ctrl+Right and Ctrl+Backspace from inside such a run.
    LineModel model;
    model.setText(u"ab "_qs + QString(3 * reach, u'x'));
    model.moveCaret(3, false);
    model.stepWord(true, false);
    QCOMPARE(model.caret(), 3 + reach);
    model.moveCaret(model.text().size(), false);
    model.deleteWord(false);
    QCOMPARE(model.text().size(), 3 + 2 * reach);
    model.undo();
    QCOMPARE(model.text().size(), 3 + 3 * reach);
}

void TestLineModel::editsAndWhatTheBoxIsTold()
{
    LineModel model;
    Told told(model);
    model.setText(u"abc"_qs);
    QCOMPARE(told.take(), QStringList({u"set over ''"_qs, u"placed from 0"_qs}));
    QCOMPARE(model.caret(), 3);
    QVERIFY(!model.canUndo());

    // From code: nothing is raised as the user's.
    model.moveCaret(1, false);
    model.insert(u"XY"_qs);
    model.backspace(false);
    QCOMPARE(model.text(), u"aXbc"_qs);
    QCOMPARE(told.take(),
             QStringList({u"placed from 3"_qs, u"replaced 1 '' 'XY'"_qs, u"placed from 1"_qs,
                          u"replaced 2 'Y' ''"_qs, u"placed from 3"_qs}));

    // The user's: a selection typed over, then taken back.
    model.setSelection(1, 2);
    QCOMPARE(told.take(), QStringList({u"placed from 2, selection moved"_qs}));
    model.type(u"Z"_qs);
    QCOMPARE(told.take(), QStringList({u"replaced 1 'Xb' 'Z'"_qs,
                                       u"placed from 3, selection moved"_qs, u"edited 'aZc'"_qs}));
    model.undo();
    QCOMPARE(model.text(), u"aXbc"_qs);
    QCOMPARE(model.selectedText(), u"Xb"_qs);
    QCOMPARE(told.take(), QStringList({u"replaced 1 'Z' 'Xb'"_qs,
                                       u"placed from 2, selection moved"_qs, u"edited 'aXbc'"_qs}));

    // Backspace takes one code point; Delete a character with its accent.
    model.setText(u"e\u0301\U0001F600"_qs);
    model.backspace(true);
    QCOMPARE(model.text(), u"e\u0301"_qs);
    model.backspace(true);
    QCOMPARE(model.text(), u"e"_qs);
    model.setText(u"e\u0301x"_qs);
    model.moveCaret(0, false);
    model.del();
    QCOMPARE(model.text(), u"x"_qs);

    // Setting the text forgets the steps and what was being composed.
    model.setPreedit(u"ka"_qs, 2);
    model.setText(u"new"_qs);
    QVERIFY(!model.canUndo());
    QCOMPARE(model.preedit(), QString());
}

void TestLineModel::undoStepsFollowTheCaret()
{
    LineModel model;
    for (const QString& letter : {u"a"_qs, u"b"_qs, u"c"_qs})
        model.type(letter);
    model.stepCharacters(-1, false);
    model.type(u"X"_qs);
    model.moveCaret(0, false);
    model.paste(u"P"_qs);
    QCOMPARE(model.text(), u"PabXc"_qs);

    model.undo();
    QCOMPARE(model.text(), u"abXc"_qs);
    model.undo();
    QCOMPARE(model.text(), u"abc"_qs);
    QCOMPARE(model.caret(), 2);
    model.undo();
    QCOMPARE(model.text(), QString());
    QVERIFY(!model.canUndo());
    model.redo();
    model.redo();
    QCOMPARE(model.text(), u"abXc"_qs);
    QCOMPARE(model.caret(), 3);
    // A new edit drops what could have been redone.
    model.type(u"!"_qs);
    QVERIFY(!model.canRedo());

    // Ctrl+Backspace and Ctrl+Delete take a word each, one step each.
    model.setText(u"one two three"_qs);
    model.moveCaret(7, false);
    model.deleteWord(false);
    QCOMPARE(model.text(), u"one  three"_qs);
    model.deleteWord(true);
    QCOMPARE(model.text(), u"one three"_qs);
    model.undo();
    QCOMPARE(model.text(), u"one  three"_qs);
}

void TestLineModel::userTextPassesTheFilter()
{
    LineModel model;
    model.setInsertFilter([](const QString& text) { return text.section(u'\n', 0, 0); });
    QSignalSpy edits(&model, &LineModel::textEdited);
    model.type(u"a\nb"_qs);
    model.paste(u"c\nd"_qs);
    model.commitInput(u"e\nf"_qs, 0, 0);
    QCOMPARE(model.text(), u"ace"_qs);
    QCOMPARE(edits.count(), 3);
    // Code puts in what it likes.
    model.insert(u"\n"_qs);
    QCOMPARE(model.text(), u"ace\n"_qs);
    // A paste of nothing over no selection is no edit.
    model.paste(u"\nx"_qs);
    QCOMPARE(edits.count(), 3);
    QCOMPARE(model.filtered(u"g\nh"_qs), u"g"_qs);
}

void TestLineModel::dropMovesTheSelectionAsOneStep()
{
    LineModel model;
    model.setText(u"hello big world"_qs);
    model.setSelection(6, 4);
    QCOMPARE(model.drop(15, u" big"_qs, true), 11);
    QCOMPARE(model.text(), u"hello world big"_qs);
    model.undo();
    QCOMPARE(model.text(), u"hello big world"_qs);

    // A copy leaves the selection where it is.
    model.setSelection(0, 5);
    QCOMPARE(model.drop(15, u"!"_qs, false), 15);
    QCOMPARE(model.text(), u"hello big world!"_qs);
}

void TestLineModel::doubleClickSelectsTheWord()
{
    LineModel model;
    model.setText(u"one two  three"_qs);
    model.selectWordAt(5);
    QCOMPARE(model.selectedText(), u"two"_qs);
    model.selectWordAt(0);
    QCOMPARE(model.selectedText(), u"one"_qs);
    model.selectWordAt(14);
    QCOMPARE(model.selectedText(), u"three"_qs);
}

void TestLineModel::longTextEditsAtEitherEnd_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    const int size = 1'000'000;
    QTest::newRow("out near the start") << 10 << 3 << QString();
    QTest::newRow("out near the end") << size - 10 << 3 << QString();
    QTest::newRow("out at the start") << 0 << 5 << QString();
    QTest::newRow("out in the middle") << size / 2 << 1 << QString();
    QTest::newRow("in near the start") << 10 << 0 << u"ins"_qs;
    QTest::newRow("over near the start") << 10 << 3 << u"x"_qs;
    QTest::newRow("out whole") << 0 << size << QString();
    QTest::newRow("over whole") << 0 << size << u"new"_qs;
}

void TestLineModel::longTextEditsAtEitherEnd()
{
    QFETCH(int, at);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QString text(1'000'000, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(u'a' + i % 26));
    LineModel model;
    model.setText(text);
    model.replaceAsOneStep(at, removed, inserted);
    QString expected = text;
    expected.replace(at, removed, inserted);
    QVERIFY(model.text() == expected);
    QCOMPARE(model.caret(), at + inserted.size());
    model.undo();
    QVERIFY(model.text() == text);
    model.redo();
    QVERIFY(model.text() == expected);
}

void TestLineModel::inputMethodCommitsAndComposes()
{
    LineModel model;
    model.setText(u"ab"_qs);
    model.moveCaret(1, false);
    model.commitInput(u"\u00e9"_qs, 0, 0);
    QCOMPARE(model.text(), u"a\u00e9b"_qs);
    // A commit may replace what lies before the caret, as a dead key's composition does.
    model.commitInput(u"E"_qs, -1, 1);
    QCOMPARE(model.text(), u"aEb"_qs);
    QCOMPARE(model.caret(), 2);
    model.setPreedit(u"xyz"_qs, 1);
    QCOMPARE(model.text(), u"aEb"_qs);
    QCOMPARE(model.preeditCaret(), 1);
    model.setPreedit(u"xy"_qs, 9);
    QCOMPARE(model.preeditCaret(), 2);
}

QTEST_GUILESS_MAIN(TestLineModel)
#include "tst_linemodel.moc"
