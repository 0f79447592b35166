// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "generators/GeneratorTexts.h"
#include "generators/Generators.h"
#include "generators/RandomSource.h"
#include "generators/WordBuilders.h"
#include "io/Exceptions.h"
#include "io/IntegerConversion.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Every pass starts from state 0 instead of the clock, so its entries are known in advance.
class ZeroSeed {
public:
    // setSeedFunction returns the function it replaces. It is kept so the destructor can put it
    // back, and later tests then see the seed function that was in place before.
    ZeroSeed() : m_previous(RandomSource::process().setSeedFunction([] { return 0u; })) {}
    ~ZeroSeed() { RandomSource::process().setSeedFunction(m_previous); }

private:
    RandomSource::SeedFunction m_previous;
};

// The window with list files loaded at start (primary "x", "y"; secondary "m"), the second
// primary entry chosen by the user, and the random source held at state 0.
class GeneratorWindow {
public:
    // Members are built in declaration order, so the workspace and the zero seed exist before the
    // window. The list files are written before showAndActivate so they are there when the lists
    // load at start.
    explicit GeneratorWindow(Edition edition = Edition::Full) : window(edition)
    {
        workspace.writeFile(QStringLiteral("Phrase.log"), kPhrase);
        workspace.writeFile(QStringLiteral("Mean.log"), kMean);
        window.showAndActivate();
        // Two Down presses leave "y", index 1, as the current entry, which
        // verifyOnlyPrimaryListChanged expects to find untouched.
        WindowFixture::press(primary(), Qt::Key_Down);
        WindowFixture::press(primary(), Qt::Key_Down);
        // The counter is read only after setup, so the later check compares against the state the
        // command starts from.
        m_counter = window.counter();
    }

    TComboBox& primary() const { return *controls::ComboBox1(window.form()); }
    TComboBox& secondary() const { return *controls::ComboBox2(window.form()); }

    // The entries a command added after the two loaded ones.
    QByteArrayList added() const { return WindowFixture::entries(primary()).mid(2); }

    // Answers are queued in order, and each prompt the command opens takes the next one.
    void answer(const QStringList& answers)
    {
        for (const QString& text : answers)
            window.dialogs.answerPrompt(text);
    }

    // Everything but the primary list is as it was before the command.
    void verifyOnlyPrimaryListChanged() const
    {
        // Commands only append, so the two loaded entries keep their place and the selection stays
        // on "y".
        QCOMPARE(WindowFixture::entries(primary()).mid(0, 2), QByteArrayList({"x", "y"}));
        QCOMPARE(primary().text(), QByteArray("y"));
        QCOMPARE(primary().itemIndex(), 1);
        // The command leaves the window's counter as it was at setup.
        QCOMPARE(window.counter(), m_counter);
        QCOMPARE(WindowFixture::entries(secondary()), QByteArrayList({"m"}));
        QCOMPARE(secondary().text(), QByteArray(""));
        // Both files still hold their CRLF bytes, so the command neither saved nor rewrote the
        // lists.
        QCOMPARE(workspace.readFile(QStringLiteral("Phrase.log")), kPhrase);
        QCOMPARE(workspace.readFile(QStringLiteral("Mean.log")), kMean);
        // The view shows every entry the list holds.
        QCOMPARE(qsizetype(primary().items().rowCount()), primary().items().size());
    }

    // Declared before window, so they are destroyed after it and the seed function stays at zero
    // for as long as the window lives.
    TestWorkspace workspace;
    ZeroSeed zeroSeed;
    WindowFixture window;

private:
    static inline const QByteArray kPhrase = "x\r\ny\r\n";
    static inline const QByteArray kMean = "m\r\n";
    QString m_counter;
};

// passes 0 gives an empty list, matching the rows that expect nothing added.
QByteArrayList repeated(const QByteArrayList& pass, int passes)
{
    QByteArrayList entries;
    for (int i = 0; i < passes; ++i)
        entries += pass;
    return entries;
}

QByteArrayList webPass(const QByteArray& name)
{
    QByteArrayList entries;
    for (const char* ending : {".com", ".edu", ".net", ".fr", ".ch", ".nl", ".hu", ".gb"})
        entries << "http://www." + name + ending;
    entries << "http://www." + name + "." + name.left(3);
    entries << "http://www." + name + "." + name.left(2);
    return entries;
}

// Builds "1." to "last."; a last of 0 or less gives no entries.
QByteArrayList ordinals(int last)
{
    QByteArrayList entries;
    for (int i = 1; i <= last; ++i)
        entries << QByteArray::number(i) + ".";
    return entries;
}

// 26 entries, "a," to "z,", which is what Character1 adds.
QByteArrayList alphabet()
{
    QByteArrayList entries;
    for (char c = 'a'; c <= 'z'; ++c)
        entries << QByteArray(1, c) + ",";
    return entries;
}

// Uses the same caption|label|preset form that shownPrompts builds from the recorded dialogs, so
// the two compare directly. commandsWithPresetAnswers takes the third field back out as the
// answer.
QString prompt(const generatorTexts::Prompt& p)
{
    return QStringList{QString::fromLatin1(p.caption), QString::fromLatin1(p.label),
                       QString::fromLatin1(p.preset)}
        .join(u'|');
}

QStringList shownPrompts(const ScriptedDialogs& dialogs)
{
    QStringList shown;
    for (const ScriptedDialogs::Prompt& p : dialogs.prompts)
        shown << QStringList{p.caption, p.label, p.preset}.join(u'|');
    return shown;
}

QStringList errorTexts(const ScriptedDialogs& dialogs)
{
    QStringList texts;
    for (const ScriptedDialogs::Error& error : dialogs.errors)
        texts << error.text;
    return texts;
}

// Lowers the address-space limit of the process to what it uses now plus `headroom` while it
// lives, as `ulimit -v` does for a whole program.
class AddressSpaceLimit {
public:
    // Saves the current limits first so the destructor can restore them. The first field of
    // /proc/self/statm is the process size in pages; with 50000 pages of 4096 bytes and 256 MiB
    // headroom, the soft limit becomes 204800000 + 268435456 bytes. Only rlim_cur is lowered, and
    // the hard limit stays.
    explicit AddressSpaceLimit(qint64 headroom)
    {
        ::getrlimit(RLIMIT_AS, &m_previous);
        QFile statm(QStringLiteral("/proc/self/statm"));
        qint64 pages = 0;
        if (statm.open(QIODevice::ReadOnly))
            pages = statm.readAll().split(' ').value(0).toLongLong();
        rlimit lowered = m_previous;
        lowered.rlim_cur = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + headroom);
        // Set only when the size was read (a missing or unreadable statm leaves pages at 0) and
        // setrlimit accepted the value.
        m_set = pages > 0 && ::setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    // Runs even when nothing was set, writing back the limits read at construction.
    ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &m_previous); }
    // Copying is deleted so that exactly one object restores the saved limit.
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_previous{};
    bool m_set = false;
};

// The override cursor now: its shape, or -1 when there is none.
int overrideShape()
{
    const QCursor* cursor = QApplication::overrideCursor();
    // -1 cannot clash with a real shape, since Qt::ArrowCursor is 0.
    return cursor ? int(cursor->shape()) : -1;
}

// Scripted dialogs that note the override cursor each dialog opens under.
class CursorWatch final : public Dialogs {
public:
    // Each dialog records the cursor first, then hands the call to script, which holds the
    // answers. seen thus lists one shape per dialog opened, in order.
    PromptAnswer prompt(const QString& caption, const QString& label,
                        const QString& preset) override
    {
        seen << overrideShape();
        return script.prompt(caption, label, preset);
    }
    std::optional<QString> chooseFile(const FileDialogRequest& request) override
    {
        seen << overrideShape();
        return script.chooseFile(request);
    }
    bool confirm(const QString& caption, const QString& text) override
    {
        seen << overrideShape();
        return script.confirm(caption, text);
    }
    // A beep opens no dialog, so it records nothing.
    void beep() override { script.beep(); }
    void showError(const QString& caption, const QString& text) override
    {
        seen << overrideShape();
        script.showError(caption, text);
    }

    ScriptedDialogs script;
    QList<int> seen;
};

} // namespace

class TestGenerators : public QObject {
    Q_OBJECT
private slots:
    void promptTexts();
    void integerConversion_data();
    void integerConversion();
    void drawsFromStateZero();
    void passCounts();
    void builders();
    void ordinalNumbersEndAtTheLargestCount();
    void clockSeededWords();
    void commandsWithPresetAnswers_data();
    void commandsWithPresetAnswers();
    void answers_data();
    void answers();
    void cancelAtEachPrompt_data();
    void cancelAtEachPrompt();
    void rejectedNumberReportedAfterAllPrompts_data();
    void rejectedNumberReportedAfterAllPrompts();
    void fullListStopsTheCommand_data();
    void fullListStopsTheCommand();
    void largestCountFillsTheListUnderAMemoryLimit_data();
    void largestCountFillsTheListUnderAMemoryLimit();
    void busyCursorWhileACommandWorks();
    void longRunShowsProgressAndMayBeCancelled_data();
    void longRunShowsProgressAndMayBeCancelled();
};

// The prompts word for word, runs of blanks and misspellings included; the command tests below
// compare what is shown with these constants.
void TestGenerators::longRunShowsProgressAndMayBeCancelled_data()
{
    // item is the action to trigger, total is the progress total the command announces, and
    // perPass is the number of entries each pass adds.
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qsizetype>("perPass");
    // Count 2147483647 means passesFor(INT_MAX) = 2147483648 passes, past the int range, hence
    // qint64.
    QTest::newRow("random words") << QByteArray("RandomizeWords1") << QStringList{"2147483647"}
                                  << qint64(2147483648) << qsizetype(1);
    // 99999 gives 100000 passes of ten web addresses each.
    QTest::newRow("web addresses") << QByteArray("WebAddress1") << QStringList{"99999"}
                                   << qint64(100000) * 10 << qsizetype(10);
    // The ordinal total equals the count: one entry per number, with no extra pass.
    QTest::newRow("ordinal numbers")
        << QByteArray("N2") << QStringList{"2147483647"} << qint64(2147483647) << qsizetype(1);
}

// A generator asked for many entries shows its progress; Cancel stops it where it is, and what it
// appended stays, shown.
void TestGenerators::longRunShowsProgressAndMayBeCancelled()
{
    QFETCH(QByteArray, item);
    QFETCH(QStringList, answers);
    QFETCH(qint64, total);
    QFETCH(qsizetype, perPass);
    GeneratorWindow fixture;
    fixture.window.dialogs.progresses.clear(); // that of the start load
    fixture.answer(answers);
    // Cancel is answered at the third progress advance, so the run stops part-way instead of
    // filling the list.
    fixture.window.dialogs.cancelProgressAt(3);
    fixture.window.trigger(item.constData());

    QCOMPARE(fixture.window.dialogs.progresses.size(), 1);
    const ScriptedDialogs::ProgressRecord& progress = fixture.window.dialogs.progresses[0];
    QCOMPARE(progress.request.total, total);
    QVERIFY(progress.request.cancellable);
    QCOMPARE(progress.advances.size(), 3);
    // Three advances are recorded, and two advances' worth of passes stay in the list; for web
    // addresses that is 2 × kPassesPerAdvance × 10 entries.
    QCOMPARE(fixture.added().size(), 2 * generators::kPassesPerAdvance * perPass);
    fixture.verifyOnlyPrimaryListChanged();
}

// Each constant is caption, label and preset joined by '|'. The count presets 128, 256, 512 and
// 1024 are what commandsWithPresetAnswers answers with, giving 129, 257, 513 and 1025 passes.
void TestGenerators::promptTexts()
{
    namespace t = generatorTexts;
    QCOMPARE(prompt(t::count128), "Randomize Words...|How Much ?:|128");
    QCOMPARE(prompt(t::count256), "Randomize Words...|How Much ?:|256");
    QCOMPARE(prompt(t::count512), "Randomize Words...|How Much ?:|512");
    QCOMPARE(prompt(t::count1024), "Randomize Words...|How Much ?:|1024");
    QCOMPARE(prompt(t::prefix), "First Original Character Every Either ...|Which ?:|b");
    QCOMPARE(prompt(t::multiplier), "Randomize Multiplier  ...|How Much ?:|26");
    QCOMPARE(prompt(t::separator), "Other Character Insert...|Which ?:|.");
    QCOMPARE(prompt(t::webCount), "Randomize Web Words...|How Much Let Multiplier ?:|128");
    QCOMPARE(prompt(t::ordinalCount), "Ordinal Numebers...|How Much ?:|128");
}

// Accepted: spaces before one optional sign, then decimal digits, or hex digits after $, x, X, 0x
// or 0X. Hex digits form a 32-bit pattern that is read signed and then negated with wraparound.
void TestGenerators::integerConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("value");
    // An empty optional marks a row that must throw EConvertError.
    const std::optional<int> rejected;
    QTest::newRow("zero") << "0" << std::optional(0);
    QTest::newRow("decimal") << "128" << std::optional(128);
    QTest::newRow("leading zeros") << "000000000000012" << std::optional(12);
    QTest::newRow("leading blanks") << "   42" << std::optional(42);
    QTest::newRow("plus") << "+7" << std::optional(7);
    QTest::newRow("blanks then minus") << "  -7" << std::optional(-7);
    QTest::newRow("largest") << "2147483647" << std::optional(INT_MAX);
    QTest::newRow("smallest") << "-2147483648" << std::optional(INT_MIN);
    QTest::newRow("dollar hex") << "$10" << std::optional(16);
    QTest::newRow("x hex") << "x1f" << std::optional(31);
    QTest::newRow("X hex") << "X1F" << std::optional(31);
    QTest::newRow("0x hex") << "0xAb" << std::optional(171);
    QTest::newRow("0X hex") << "0X10" << std::optional(16);
    QTest::newRow("minus hex") << "-$10" << std::optional(-16);
    // Eight F digits are the pattern 0xFFFFFFFF, read as -1; negating it gives 1.
    QTest::newRow("eight F digits") << "$FFFFFFFF" << std::optional(-1);
    QTest::newRow("minus eight F digits") << "-$ffffffff" << std::optional(1);
    QTest::newRow("top bit pattern") << "$80000000" << std::optional(INT_MIN);
    // Negating INT_MIN wraps back to INT_MIN rather than being rejected.
    QTest::newRow("minus top bit pattern") << "-0x80000000" << std::optional(INT_MIN);
    // Ten hex digits are accepted here, so the number of leading zeros alone does not reject a
    // value; the nine-digit row below is rejected for its value.
    QTest::newRow("hex leading zeros") << "$0000000010" << std::optional(16);
    QTest::newRow("decimal overflow") << "2147483648" << rejected;
    QTest::newRow("negative overflow") << "-2147483649" << rejected;
    QTest::newRow("far overflow") << "99999999999999999999" << rejected;
    QTest::newRow("nine hex digits") << "$100000000" << rejected;
    QTest::newRow("trailing blank") << "12 " << rejected;
    QTest::newRow("blank after sign") << "- 12" << rejected;
    QTest::newRow("lone plus") << "+" << rejected;
    QTest::newRow("lone minus") << "-" << rejected;
    QTest::newRow("lone dollar") << "$" << rejected;
    QTest::newRow("lone 0x") << "0x" << rejected;
    QTest::newRow("empty") << "" << rejected;
    QTest::newRow("blanks only") << "   " << rejected;
    // Only spaces count as leading blanks; a tab makes the text invalid.
    QTest::newRow("leading tab") << "\t12" << rejected;
    QTest::newRow("two signs") << "--1" << rejected;
    QTest::newRow("sign after dollar") << "$-1" << rejected;
    QTest::newRow("not a hex digit") << "$1G" << rejected;
    // Without an introducer the letters are not digits, so plain hex is rejected.
    QTest::newRow("hex without introducer") << "1F" << rejected;
    QTest::newRow("decimal point") << "1.5" << rejected;
    // Only ASCII digits are accepted.
    QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662") << rejected;
}

// The message quotes the text as given, blanks included, and has no closing period. The dialog
// text checked in rejectedNumberReportedAfterAllPrompts ends with one.
void TestGenerators::integerConversion()
{
    QFETCH(QString, text);
    QFETCH(std::optional<int>, value);
    if (value) {
        QCOMPARE(strToInt(text), *value);
        return;
    }
    try {
        strToInt(text);
        QFAIL("accepted");
    } catch (const EConvertError& failure) {
        QCOMPARE(failure.message(),
                 u'\'' + text + QStringLiteral("' is not a valid integer value"));
    }
}

// Twelve draws of bound 26 from state 0 spell "aawfhriejlcm". The command rows below expect
// prefixes of this string, since every pass starts at state 0.
void TestGenerators::drawsFromStateZero()
{
    RandomSource source([] { return 0u; });
    source.reseed();
    QByteArray letters;
    for (int i = 0; i < 12; ++i)
        letters += generators::randomLetter(source.draw(26));
    QCOMPARE(letters, QByteArray("aawfhriejlcm"));

    // Bounds 0 and 1 give 0 and still advance the state; a negative bound is read unsigned.
    source.reseed();
    QCOMPARE(source.draw(0), 0u);
    QCOMPARE(source.state(), 1u);
    QCOMPARE(source.draw(1), 0u);
    // These states pin the update rule: any change to it alters 1 → 134775814 here and every
    // expected word below.
    QCOMPARE(source.state(), 134775814u);
    QCOMPARE(source.draw(26), 22u);
    source.reseed();
    // The first draw(-1) moves the state from 0 to 1; the second returns 134775813.
    source.draw(-1);
    QCOMPARE(source.draw(-1), 134775813u);
    // A letter uses the lowest byte of the draw only.
    QCOMPARE(generators::randomLetter(134775813u), 'f');
    // 159 is 0x9F, and 'a' (97) + 159 = 256 wraps to 0 in a byte.
    QCOMPARE(generators::randomLetter(159u), '\0');
}

// passesFor(n) gives n + 1 passes for n ≥ 0 and 0 for any negative n. INT_MAX gives 2^31, so the
// result needs 64 bits. These are static_asserts, so passesFor has to stay constexpr.
void TestGenerators::passCounts()
{
    static_assert(generators::passesFor(0) == 1);
    static_assert(generators::passesFor(128) == 129);
    static_assert(generators::passesFor(-1) == 0);
    static_assert(generators::passesFor(INT_MIN) == 0);
    static_assert(generators::passesFor(INT_MAX) == 2147483648LL);
}

void TestGenerators::builders()
{
    using generators::variation;
    // Draws 0, 0, 22, 5 are the letters a, a, w, f, the first four draws from state 0.
    const std::array<std::uint32_t, 4> aawf{0, 0, 22, 5};
    std::string entry;
    QByteArrayList web;
    // entry is reused across calls; each builder call replaces its content, as the separate
    // expected values show.
    for (int i = 0; i < generators::kWebEntriesPerPass; ++i) {
        generators::webAddress(aawf, i, entry);
        web << QByteArray::fromStdString(entry);
    }
    QCOMPARE(web, webPass("aawf"));

    const auto built = [&](QByteArrayView prefix, QByteArrayView separator,
                           std::array<std::uint32_t, 3> draws) {
        variation(prefix, separator, draws, entry);
        return QByteArray::fromStdString(entry);
    };
    // The prefix comes first, then the separator after the prefix and after each letter: "b" + "."
    // + "a." + "a." + "w.".
    QCOMPARE(built("b", ".", {0, 0, 22}), QByteArray("b.a.a.w."));
    QCOMPARE(built("", "", {0, 0, 22}), QByteArray("aaw"));
    QCOMPARE(built("pre", "--", {1, 2, 3}), QByteArray("pre--b--c--d--"));
    // Codes past "z" are kept as bytes; code 0 ends the entry.
    QCOMPARE(built("b", ".", {26, 158, 0}), QByteArray("b.{.\xFF.a."));
    // Code 159 wraps to byte 0, so the entry stops there and the later draw 22 is dropped.
    QCOMPARE(built("b", ".", {0, 159, 22}), QByteArray("b.a."));
    QCOMPARE(built("b", ".", {159, 0, 0}), QByteArray("b."));

    // The largest int formats in full, followed by the period.
    generators::ordinalNumber(INT_MAX, entry);
    QCOMPARE(QByteArray::fromStdString(entry), QByteArray("2147483647."));
}

void TestGenerators::ordinalNumbersEndAtTheLargestCount()
{
    ListModel list(TextCodec(TextCodec::Kind::Utf8));
    {
        // The inner block ends the BulkAppend before the list is read.
        ListModel::BulkAppend bulk(list);
        // The range is inclusive at both ends; three entries show the loop stops at INT_MAX.
        generators::appendOrdinalNumbers(bulk, INT_MAX - 2, INT_MAX);
    }
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0), QByteArrayView("2147483645."));
    QCOMPARE(list.at(2), QByteArrayView("2147483647."));
}

void TestGenerators::clockSeededWords()
{
    // There is no ZeroSeed here, so the passes take their seeds from the default seed function.
    TestWorkspace workspace;
    WindowFixture window;
    window.showAndActivate();
    // 255 gives 256 passes of one eight-letter word each.
    window.dialogs.answerPrompt(QStringLiteral("255"));
    window.trigger("N8CharacterWords1");
    const QByteArrayList words = WindowFixture::entries(*controls::ComboBox1(window.form()));
    QCOMPARE(words.size(), 256);
    for (const QByteArray& word : words) {
        QCOMPARE(word.size(), 8);
        for (char c : word)
            QVERIFY2(c >= 'a' && c <= 'z', word.constData());
    }
    // Each pass reseeds from a nanosecond clock, so the passes do not all read the same value.
    QVERIFY(QSet<QByteArray>(words.begin(), words.end()).size() > 1);
}

void TestGenerators::commandsWithPresetAnswers_data()
{
    namespace t = generatorTexts;
    QTest::addColumn<int>("edition");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QByteArrayList>("pass");
    QTest::addColumn<int>("passes");
    const QStringList count256{prompt(t::count256)};
    const QStringList prefixed256{prompt(t::count256), prompt(t::prefix)};
    for (Edition edition : {Edition::Full, Edition::Basic}) {
        // Row names read "full N2" or "basic N2". The lambda returns the row so the caller can
        // stream the remaining columns.
        const auto row = [edition](const char* item) -> QTestData& {
            return QTest::addRow("%s %s", edition == Edition::Full ? "full" : "basic", item)
                   << int(edition) << QByteArray(item);
        };
        // Preset 128 gives 129 passes; each pass starts at state 0 and so adds the same "aawf".
        row("RandomizeWords1") << QStringList{prompt(t::count128)} << QByteArrayList{"aawf"} << 129;
        row("RandomizeWordsFrom5Characters1") << count256 << QByteArrayList{"aawfh"} << 257;
        row("N3CharacterWords1") << count256 << QByteArrayList{"aaw"} << 257;
        row("N6CharacterWords1") << count256 << QByteArrayList{"aawfhr"} << 257;
        row("N7CharacterWords1") << count256 << QByteArrayList{"aawfhri"} << 257;
        row("N8CharacterWords1") << count256 << QByteArrayList{"aawfhrie"} << 257;
        row("N9CharacterWords1") << count256 << QByteArrayList{"aawfhriej"} << 257;
        row("N10CharacterWords1") << count256 << QByteArrayList{"aawfhriejl"} << 257;
        row("N11CharacterWords1") << count256 << QByteArrayList{"aawfhriejlc"} << 257;
        row("N12CharacterWords1") << count256 << QByteArrayList{"aawfhriejlcm"} << 257;
        // The longer prefixed words skip the fourth draw (f).
        row("RandomizeWord1") << prefixed256 << QByteArrayList{"baaw"} << 257;
        // Preset 512 gives 513 passes, and 1024 gives 1025 in the next row.
        row("RandomizeWordsOtherMethodFrom5Character1")
            << QStringList{prompt(t::count512), prompt(t::prefix)} << QByteArrayList{"baawh"}
            << 513;
        row("RandomizeWordsOtherMethodFrom6Character1")
            << QStringList{prompt(t::count1024), prompt(t::prefix)} << QByteArrayList{"baawhr"}
            << 1025;
        // Four prompts: count 1024, prefix "b", multiplier 26 and separator ".", giving "b.a.a.w."
        // for each of 1025 passes.
        row("RandomizeVariations1") << QStringList{prompt(t::count1024), prompt(t::prefix),
                                                   prompt(t::multiplier), prompt(t::separator)}
                                    << QByteArrayList{"b.a.a.w."} << 1025;
        // Web addresses add ten entries per pass, 1290 in all.
        row("WebAddress1") << QStringList{prompt(t::webCount)} << webPass("aawf") << 129;
        // For N2 the preset 128 is the last number, not a pass count, so there is one pass of "1."
        // to "128.".
        row("N2") << QStringList{prompt(t::ordinalCount)} << ordinals(128) << 1;
        // Character1 asks nothing and adds the alphabet once.
        row("Character1") << QStringList{} << alphabet() << 1;
    }
}

void TestGenerators::commandsWithPresetAnswers()
{
    QFETCH(int, edition);
    QFETCH(QByteArray, item);
    QFETCH(QStringList, prompts);
    QFETCH(QByteArrayList, pass);
    QFETCH(int, passes);
    GeneratorWindow fixture(static_cast<Edition>(edition));
    for (const QString& p : prompts)
        fixture.window.dialogs.answerPrompt(p.section(u'|', 2));
    // The spy is attached after the fixture's start load, so only the command's insertions are
    // counted.
    QSignalSpy inserted(&fixture.primary().items(), &QAbstractItemModel::rowsInserted);

    fixture.window.trigger(item.constData());

    QCOMPARE(shownPrompts(fixture.window.dialogs), prompts);
    QCOMPARE(fixture.added(), repeated(pass, passes));
    QCOMPARE(inserted.size(), 1); // one view update for the whole command
    fixture.verifyOnlyPrimaryListChanged();
    QCOMPARE(errorTexts(fixture.window.dialogs), QStringList());
    // No dialog was opened beyond those scripted.
    QVERIFY(fixture.window.dialogs.unexpected.isEmpty());
}

void TestGenerators::answers_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QByteArrayList>("pass");
    QTest::addColumn<int>("passes");
    const QByteArrayList none;
    // Count 0 still makes one pass; only a negative count adds nothing.
    QTest::newRow("count 0 makes one pass")
        << QByteArray("RandomizeWords1") << QStringList{"0"} << QByteArrayList{"aawf"} << 1;
    QTest::newRow("count -1 adds nothing")
        << QByteArray("RandomizeWords1") << QStringList{"-1"} << none << 0;
    // INT_MIN is negative, so there are no passes and no entries.
    QTest::newRow("smallest count")
        << QByteArray("N12CharacterWords1") << QStringList{"-2147483648"} << none << 0;
    // $10 is 16, giving 17 passes.
    QTest::newRow("dollar 10 is sixteen") << QByteArray("N8CharacterWords1") << QStringList{"$10"}
                                          << QByteArrayList{"aawfhrie"} << 17;
    QTest::newRow("leading blanks")
        << QByteArray("N3CharacterWords1") << QStringList{"  5"} << QByteArrayList{"aaw"} << 6;
    QTest::newRow("web count 0") << QByteArray("WebAddress1") << QStringList{"0"} << webPass("aawf")
                                 << 1;
    QTest::newRow("web count 5") << QByteArray("WebAddress1") << QStringList{"5"} << webPass("aawf")
                                 << 6;
    QTest::newRow("web count -1") << QByteArray("WebAddress1") << QStringList{"-1"} << none << 0;
    // An empty prefix leaves just the three letters.
    QTest::newRow("empty prefix") << QByteArray("RandomizeWord1") << QStringList{"0", ""}
                                  << QByteArrayList{"aaw"} << 1;
    // The prefix is taken as typed, blank included: "pre fix" + "aawhr". Count 1 gives two passes.
    QTest::newRow("long prefix") << QByteArray("RandomizeWordsOtherMethodFrom6Character1")
                                 << QStringList{"1", "pre fix"} << QByteArrayList{"pre fixaawhr"}
                                 << 2;
    QTest::newRow("prefixed count -1") << QByteArray("RandomizeWordsOtherMethodFrom5Character1")
                                       << QStringList{"-1", "b"} << none << 0;
    // With an empty separator nothing goes between the parts: "b" + "aaw".
    QTest::newRow("empty separator")
        << QByteArray("RandomizeVariations1") << QStringList{"0", "b", "26", ""}
        << QByteArrayList{"baaw"} << 1;
    QTest::newRow("empty prefix, long separator")
        << QByteArray("RandomizeVariations1") << QStringList{"1", "", "26", "<>"}
        << QByteArrayList{"<>a<>a<>w<>"} << 2;
    // The multiplier acts as the bound of each draw, as the -1 row shows: its letters a and f
    // match draw(-1) in drawsFromStateZero. Bound 0 makes every draw 0, so all three letters are
    // 'a'; bound 2 makes the third draw 1, which is 'b'.
    QTest::newRow("multiplier 0") << QByteArray("RandomizeVariations1")
                                  << QStringList{"0", "b", "0", "."} << QByteArrayList{"b.a.a.a."}
                                  << 1;
    QTest::newRow("multiplier 2") << QByteArray("RandomizeVariations1")
                                  << QStringList{"0", "b", "2", "."} << QByteArrayList{"b.a.a.b."}
                                  << 1;
    QTest::newRow("multiplier 27")
        << QByteArray("RandomizeVariations1") << QStringList{"0", "b", "27", "."}
        << QByteArrayList{"b.a.a.x."} << 1;
    QTest::newRow("multiplier 255")
        << QByteArray("RandomizeVariations1") << QStringList{"0", "b", "255", "."}
        << QByteArrayList{"b.a.i.<."} << 1;
    QTest::newRow("negative multiplier")
        << QByteArray("RandomizeVariations1") << QStringList{"0", "b", "-1", "."}
        << QByteArrayList{"b.a.f.\x7F."} << 1;
    // Multiplier 185 makes the third code wrap to byte 0, so the entry ends after "b.a.f.".
    QTest::newRow("code 0 cuts the entry")
        << QByteArray("RandomizeVariations1") << QStringList{"0", "b", "185", "."}
        << QByteArrayList{"b.a.f."} << 1;
    // With count -1 no pass runs and the bad multiplier raises no error. In the "variations
    // multiplier" row, count 0 runs a pass and reports it.
    QTest::newRow("bad multiplier, negative count")
        << QByteArray("RandomizeVariations1") << QStringList{"-1", "b", "zz", "."} << none << 0;
    QTest::newRow("ordinal 1") << QByteArray("N2") << QStringList{"1"} << ordinals(1) << 1;
    QTest::newRow("ordinal 10") << QByteArray("N2") << QStringList{"10"} << ordinals(10) << 1;
    // x10 is hex 16, so the ordinals run to "16.".
    QTest::newRow("ordinal x10") << QByteArray("N2") << QStringList{"x10"} << ordinals(16) << 1;
    // Unlike word counts, an ordinal count of 0 adds nothing.
    QTest::newRow("ordinal 0") << QByteArray("N2") << QStringList{"0"} << none << 0;
    QTest::newRow("ordinal -5") << QByteArray("N2") << QStringList{"-5"} << none << 0;
}

void TestGenerators::answers()
{
    QFETCH(QByteArray, item);
    QFETCH(QStringList, answers);
    QFETCH(QByteArrayList, pass);
    QFETCH(int, passes);
    GeneratorWindow fixture;
    fixture.answer(answers);

    fixture.window.trigger(item.constData());

    // Each answer was taken by exactly one prompt.
    QCOMPARE(fixture.window.dialogs.prompts.size(), answers.size());
    QCOMPARE(fixture.added(), repeated(pass, passes));
    fixture.verifyOnlyPrimaryListChanged();
    QCOMPARE(errorTexts(fixture.window.dialogs), QStringList());
}

void TestGenerators::cancelAtEachPrompt_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<int>("prompts");
    // The number of prompts each command asks.
    const QList<QPair<const char*, int>> commands = {
        {"N2", 1},
        {"N3CharacterWords1", 1},
        {"RandomizeWords1", 1},
        {"WebAddress1", 1},
        {"RandomizeWord1", 2},
        {"RandomizeWordsOtherMethodFrom6Character1", 2},
        {"RandomizeVariations1", 4}};
    // One row per prompt position: "RandomizeVariations1 at 4" cancels the separator prompt after
    // three answers.
    for (const auto& [item, prompts] : commands) {
        for (int cancelAt = 1; cancelAt <= prompts; ++cancelAt)
            QTest::addRow("%s at %d", item, cancelAt) << QByteArray(item) << cancelAt;
    }
}

void TestGenerators::cancelAtEachPrompt()
{
    QFETCH(QByteArray, item);
    QFETCH(int, prompts);
    GeneratorWindow fixture;
    // A bad count does not matter when a later prompt is cancelled: it is never converted.
    for (int i = 1; i < prompts; ++i)
        fixture.window.dialogs.answerPrompt(QStringLiteral("bad"));
    // The cancel is queued last, so it answers the prompt at position prompts.
    fixture.window.dialogs.cancelPrompt();

    fixture.window.trigger(item.constData());

    // Exactly prompts dialogs opened, since cancelling ends the command with no further prompt.
    QCOMPARE(fixture.window.dialogs.prompts.size(), prompts);
    QVERIFY(fixture.window.dialogs.unexpected.isEmpty());
    QCOMPARE(fixture.added(), QByteArrayList());
    fixture.verifyOnlyPrimaryListChanged();
    QCOMPARE(errorTexts(fixture.window.dialogs), QStringList());
}

void TestGenerators::rejectedNumberReportedAfterAllPrompts_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("error");
    // Each row's bad answer is reported once, after the remaining prompts were answered, and
    // nothing is added.
    QTest::newRow("trailing blank") << QByteArray("N3CharacterWords1") << QStringList{"12 "}
                                    << "'12 ' is not a valid integer value.";
    QTest::newRow("empty web count")
        << QByteArray("WebAddress1") << QStringList{""} << "'' is not a valid integer value.";
    QTest::newRow("lone dollar") << QByteArray("RandomizeWords1") << QStringList{"$"}
                                 << "'$' is not a valid integer value.";
    QTest::newRow("prefixed words") << QByteArray("RandomizeWord1") << QStringList{"abc", "b"}
                                    << "'abc' is not a valid integer value.";
    QTest::newRow("variations count")
        << QByteArray("RandomizeVariations1") << QStringList{"+", "b", "26", "."}
        << "'+' is not a valid integer value.";
    QTest::newRow("variations multiplier")
        << QByteArray("RandomizeVariations1") << QStringList{"0", "b", "2 6", "."}
        << "'2 6' is not a valid integer value.";
    QTest::newRow("ordinal overflow") << QByteArray("N2") << QStringList{"2147483648"}
                                      << "'2147483648' is not a valid integer value.";
}

void TestGenerators::rejectedNumberReportedAfterAllPrompts()
{
    QFETCH(QByteArray, item);
    QFETCH(QStringList, answers);
    QFETCH(QString, error);
    GeneratorWindow fixture;
    fixture.answer(answers);

    fixture.window.trigger(item.constData());

    // The equal counts show that every prompt was still asked after the bad answer.
    QCOMPARE(fixture.window.dialogs.prompts.size(), answers.size());
    QCOMPARE(errorTexts(fixture.window.dialogs), QStringList{error});
    QCOMPARE(fixture.added(), QByteArrayList());
    fixture.verifyOnlyPrimaryListChanged();
}

void TestGenerators::fullListStopsTheCommand_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<quint32>("entries");
    QTest::addColumn<quint32>("bytes");
    QTest::addColumn<QByteArrayList>("added");
    const QByteArrayList web = webPass("aawf");
    // The list holds "x" and "y" already: two entries, two bytes.
    QTest::newRow("words, entries") << QByteArray("RandomizeWords1") << QStringList{"100"} << 5u
                                    << 1000u << QByteArrayList{"aawf", "aawf", "aawf"};
    // 2 + 8 × 2 + 7 = 25 bytes: two eight-byte words bring the list to 18 bytes, and a third would
    // need 26.
    QTest::newRow("words, bytes") << QByteArray("N8CharacterWords1") << QStringList{"100"} << 1000u
                                  << 2u + 8 * 2 + 7 << QByteArrayList{"aawfhrie", "aawfhrie"};
    // Count 2147483647 stops at the cap of four entries after two words.
    QTest::newRow("largest count") << QByteArray("N3CharacterWords1") << QStringList{"2147483647"}
                                   << 4u << 1000u << QByteArrayList{"aaw", "aaw"};
    // 2 + 14 entries: one full pass of ten addresses and the first four of the second.
    QTest::newRow("web pass part-way") << QByteArray("WebAddress1") << QStringList{"3"} << 2u + 14
                                       << 100000u << web + web.mid(0, 4);
    // Cap 3 leaves room for one entry.
    QTest::newRow("variations") << QByteArray("RandomizeVariations1")
                                << QStringList{"5", "b", "26", "."} << 3u << 1000u
                                << QByteArrayList{"b.a.a.w."};
    QTest::newRow("largest ordinal count") << QByteArray("N2") << QStringList{"2147483647"} << 5u
                                           << 1000u << QByteArrayList{"1.", "2.", "3."};
    // Character1 stops after five letters, so the alphabet can end part-way.
    QTest::newRow("ordinal letters") << QByteArray("Character1") << QStringList{} << 7u << 1000u
                                     << QByteArrayList{"a,", "b,", "c,", "d,", "e,"};
}

void TestGenerators::fullListStopsTheCommand()
{
    QFETCH(QByteArray, item);
    QFETCH(QStringList, answers);
    QFETCH(quint32, entries);
    QFETCH(quint32, bytes);
    QFETCH(QByteArrayList, added);
    GeneratorWindow fixture;
    // The cap, as {entries, bytes}, is set before the command runs.
    fixture.primary().items().setCapacity({entries, bytes});
    fixture.answer(answers);
    QSignalSpy inserted(&fixture.primary().items(), &QAbstractItemModel::rowsInserted);

    fixture.window.trigger(item.constData());

    // A full list ends the command with this error alone.
    QCOMPARE(errorTexts(fixture.window.dialogs), QStringList{"Unable to insert a line."});
    QCOMPARE(fixture.added(), added);
    // The entries appended before the stop still reach the view, in one update.
    QCOMPARE(inserted.size(), 1);
    fixture.verifyOnlyPrimaryListChanged();
}

void TestGenerators::largestCountFillsTheListUnderAMemoryLimit_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QByteArray>("first");
    QTest::newRow("words") << QByteArray("RandomizeWords1") << QStringList{"2147483647"}
                           << QByteArray("aawf");
    QTest::newRow("prefixed words")
        << QByteArray("RandomizeWord1") << QStringList{"2147483647", "b"} << QByteArray("baaw");
    QTest::newRow("ordinal numbers")
        << QByteArray("N2") << QStringList{"2147483647"} << QByteArray("1.");
}

void TestGenerators::largestCountFillsTheListUnderAMemoryLimit()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("the sanitizers reserve more address space than the limit leaves");
#endif
    QFETCH(QByteArray, item);
    QFETCH(QStringList, answers);
    QFETCH(QByteArray, first);
    GeneratorWindow fixture;
    // Few entries, but room for a gigabyte of text: more than the limit below leaves.
    constexpr quint32 kEntries = 200'000;
    fixture.primary().items().setCapacity({kEntries, ByteList::kDefaultCapacity.bytes});
    fixture.answer(answers);
    {
        // 256 << 20 is 268435456 bytes, or 256 MiB above what the process uses now. The block ends
        // right after the command, so the limit is lifted before the checks.
        const AddressSpaceLimit limit(256 << 20);
        // If the limit could not be set, the test fails instead of running the command unbounded.
        QVERIFY(limit.isSet());
        fixture.window.trigger(item.constData());
    }

    QCOMPARE(errorTexts(fixture.window.dialogs), QStringList{"Unable to insert a line."});
    const QByteArrayList added = fixture.added();
    // The cap counts "x" and "y", so 200000 − 2 entries are added. Reaching the entry cap means
    // the command ran inside the lowered limit until the list was full.
    QCOMPARE(added.size(), kEntries - 2);
    // The first added entry shows the passes still start from state 0.
    QCOMPARE(added.constFirst(), first);
    fixture.verifyOnlyPrimaryListChanged();
}

// The form is built directly with CursorWatch so that each dialog's cursor is recorded.
void TestGenerators::busyCursorWhileACommandWorks()
{
    TestWorkspace workspace;
    ZeroSeed zeroSeed;
    CursorWatch dialogs;
    TForm1 form(Edition::Full, dialogs, TextCodec::active());
    QList<int> whileAdding;
    // Each rowsInserted records the cursor at the moment entries reach the list.
    connect(&controls::ComboBox1(form)->items(), &QAbstractItemModel::rowsInserted, this,
            [&] { whileAdding << overrideShape(); });
    const int none = -1;
    const int busy = Qt::WaitCursor;

    // Busy while the words are added, not while the count is asked for, and not afterwards.
    dialogs.script.answerPrompt(QStringLiteral("2"));
    // seen {none} means the count prompt opens without the busy cursor, and whileAdding {busy}
    // means the words are inserted under Qt::WaitCursor. Afterwards no override remains.
    form.dispatch(&TForm1::RandomizeWords1Click);
    QCOMPARE(dialogs.seen, QList<int>{none});
    QCOMPARE(whileAdding, QList<int>{busy});
    QCOMPARE(overrideShape(), none);

    // The error report of a failed command shows without it.
    dialogs.seen.clear();
    dialogs.script.answerPrompt(QStringLiteral("x"));
    form.dispatch(&TForm1::RandomizeWords1Click);
    QCOMPARE(dialogs.script.errors.size(), 1);
    // Both the prompt and the error dialog open with no override cursor.
    QCOMPARE(dialogs.seen, (QList<int>{none, none}));
    QCOMPARE(overrideShape(), none);

    // A command handled while a dialog is open (a timer tick) is busy in its turn; the dialog's
    // command is busy again once the dialog closes.
    dialogs.seen.clear();
    whileAdding.clear();
    // The hook runs Character1 just before the RandomizeWords1 prompt opens, and its insertion is
    // busy while the prompt is not. Answer 0 then adds one pass, busy again.
    dialogs.script.runBeforeNextDialog([&] { form.dispatch(&TForm1::Character1Click); });
    dialogs.script.answerPrompt(QStringLiteral("0"));
    form.dispatch(&TForm1::RandomizeWords1Click);
    QCOMPARE(dialogs.seen, QList<int>{none});
    QCOMPARE(whileAdding, (QList<int>{busy, busy}));
    QCOMPARE(overrideShape(), none);
    // All scripted answers and the hook were used.
    QVERIFY(dialogs.script.scriptDone());
    QVERIFY(dialogs.script.unexpected.isEmpty());
}

QTEST_MAIN(TestGenerators)
#include "tst_generators.moc"
