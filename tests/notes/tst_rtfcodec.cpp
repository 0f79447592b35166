// SPDX-License-Identifier: GPL-3.0-or-later
// The notes file codec on its own: RTF written and read back, RTF as other programs write it,
// plain text, malformed input, and the file errors.
#include "io/Exceptions.h"
#include "io/FileIO.h"
#include "io/TextCodec.h"
#include "notes/NotesFile.h"
#include "notes/NotesTexts.h"
#include "notes/RtfReader.h"
#include "notes/RtfWriter.h"
#include "support/FileFaults.h"
#include "support/TestWorkspace.h"

#include <QFile>
#include <QTest>

using namespace richText;

// Registers Document and Alignment with Qt's meta-type system, which QTest::addColumn and QFETCH
// need to carry them as column types in the data-driven tests below.
Q_DECLARE_METATYPE(richText::Document)
Q_DECLARE_METATYPE(richText::Alignment)

namespace {

// Sets only the family and the size, in half points, so font("Arial", 20) is Arial at 10 pt and
// every style flag and colour keeps CharFormat's defaults.
CharFormat font(const char* family, int halfPoints)
{
    CharFormat format;
    format.family = QString::fromLatin1(family);
    format.halfPoints = halfPoints;
    return format;
}

// Spacing stays default; rows that need indents or line spacing set .spacing on the result
// afterwards.
Paragraph paragraph(Alignment alignment, std::vector<Run> runs)
{
    Paragraph result;
    result.alignment = alignment;
    result.runs = std::move(runs);
    return result;
}

Document document(std::vector<Paragraph> paragraphs)
{
    Document result;
    result.paragraphs = std::move(paragraphs);
    return result;
}

// A one-paragraph, one-run document in Arial 10 pt.
Document text(const QString& content, Alignment alignment = Alignment::Left)
{
    return document({paragraph(alignment, {Run{content, font("Arial", 20)}})});
}

// Renders each paragraph on its own line: the alignment's integer value in brackets, then per run
// the family, size, style letters b/i/u/s, colour and background in hex or "-" when unset, and the
// quoted text. For example, a plain Arial 20 run "hi" gives {Arial 20 - - 'hi'}, and colour
// 0x000080 prints as 80 because QString::number adds no leading zeros. Spacing is not shown, so a
// describe match alone does not prove two documents equal.
QString describe(const Document& doc)
{
    QString out;
    for (const Paragraph& p : doc.paragraphs) {
        out += QStringLiteral("[%1]").arg(int(p.alignment));
        for (const Run& r : p.runs) {
            out += QStringLiteral("{%1 %2%3%4%5%6 %7 %8 '%9'}")
                       .arg(r.format.family)
                       .arg(r.format.halfPoints)
                       .arg(r.format.bold ? "b" : "")
                       .arg(r.format.italic ? "i" : "")
                       .arg(r.format.underline ? "u" : "")
                       .arg(r.format.strikeOut ? "s" : "")
                       .arg(r.format.colour ? QString::number(*r.format.colour, 16) : "-")
                       .arg(r.format.background ? QString::number(*r.format.background, 16) : "-")
                       .arg(r.text);
        }
        out += u'\n';
    }
    return out;
}

// A function-local static, built on the first call and shared by every test that passes it to
// notesFile; the returned reference stays valid for the whole run.
const TextCodec& utf8()
{
    static const TextCodec codec(TextCodec::Kind::Utf8);
    return codec;
}

// A rejected input becomes a Document with no paragraphs, so plain-text comparisons fail on a
// wrong value rather than on an empty optional.
Document readRtf(const QByteArray& bytes)
{
    const std::optional<Document> doc = rtfReader::read(bytes);
    return doc ? *doc : Document{};
}

// The message of the load's failure, every read going through `files`; empty when it loads.
QString loadFailure(const QString& fileName, const FileFaults& files)
{
    // Only EOutOfResources is caught; any other exception, EFOpenError included, escapes and fails
    // the calling test.
    try {
        notesFile::load(fileName, utf8(), Alignment::Left, files);
    } catch (const EOutOfResources& failure) {
        return failure.message();
    }
    return QString();
}

} // namespace

// Qt Test runs each private slot as a test function, and a slot named X_data supplies the rows
// that X reads with QFETCH.
class TestRtfCodec : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void writesWhatOthersRead();
    void readsWhatOthersWrite_data();
    void readsWhatOthersWrite();
    void readsFormatting();
    void readsWhatLibreOfficeWrites();
    void readsLibreOfficeIndents_data();
    void readsLibreOfficeIndents();
    void sizeNotGivenIsTwelvePoints();
    void lastParagraphKeepsItsAlignment_data();
    void lastParagraphKeepsItsAlignment();
    void malformedInputNeverFails_data();
    void malformedInputNeverFails();
    void plainText_data();
    void plainText();
    void plainTextInTheFieldsCodePage();
    void fileErrors();
    void tooBigIsRefusedUnread_data();
    void tooBigIsRefusedUnread();
    void fileWhoseSizeSaysNothingIsRead();
};

// Each row is a Document that the writer must emit and the reader must give back equal. The rows
// cover alignments, each character style alone and combined, fonts, sizes and colours, scripts
// that need different code pages, special characters, empty paragraphs and paragraph spacing.
void TestRtfCodec::roundTrip_data()
{
    QTest::addColumn<Document>("doc");

    QTest::newRow("empty") << Document{};
    QTest::newRow("one line") << text(QStringLiteral("Hello, world"));
    QTest::newRow("alignments") << document(
        {paragraph(Alignment::Left, {Run{"left", font("Arial", 20)}}),
         paragraph(Alignment::Center, {Run{"centre", font("Arial", 20)}}),
         paragraph(Alignment::Right, {Run{"right", font("Arial", 20)}}),
         paragraph(Alignment::Justify, {Run{"justified", font("Arial", 20)}})});
    // All five copies start from the same Arial 10 pt format, so each of bold, italic, under and
    // strike differs from plain in exactly one flag.
    CharFormat bold = font("Arial", 20), italic = bold, under = bold, strike = bold, all = bold;
    bold.bold = true;
    italic.italic = true;
    under.underline = true;
    strike.strikeOut = true;
    all.bold = all.italic = all.underline = all.strikeOut = true;
    QTest::newRow("styles") << document({paragraph(
        Alignment::Center, {Run{"b", bold}, Run{"i", italic}, Run{"u", under}, Run{"s", strike},
                            Run{"all", all}, Run{"none", font("Arial", 20)}})});
    // 33 half points is 16.5 pt, an odd count that would be lost if the size were kept in whole
    // points.
    CharFormat red = font("Times New Roman", 33), marked = font("Courier New", 16);
    // Colours pack red in the high byte: readsFormatting reads \red255\green0\blue0 as 0xff0000.
    red.colour = 0xff0000;
    marked.colour = 0x000080;
    marked.background = 0xffff00;
    QTest::newRow("fonts, sizes, colours")
        << document({paragraph(Alignment::Left, {Run{"red", red}, Run{"marked", marked},
                                                 Run{"plain", font("Arial", 17)}})});
    QTest::newRow("Central European")
        << text(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy"));
    QTest::newRow("Cyrillic beside Czech")
        << text(QStringLiteral("čeština и русский язык, ě"), Alignment::Center);
    QTest::newRow("Greek, Latin-1, CJK and emoji")
        << text(QStringLiteral("αβγ Ä ß ñ 漢字 \U0001F600 end"));
    // These characters match the controls in the "line, tab, escapes" row: \tab, \line for the
    // line separator, \~ for the no-break space, \- for the soft hyphen and \_ for the
    // non-breaking hyphen; braces and backslash must be escaped.
    QTest::newRow("special characters")
        << text(QStringLiteral("a\tb") + QChar(kLineSeparator) +
                QStringLiteral("c\u00a0d\u00ade\u2011f {braces} back\\slash"));
    // A leading, a trailing and an empty paragraph, each with its own alignment, must survive even
    // though they hold no run to carry a format.
    QTest::newRow("empty paragraphs and trailing empty one")
        << document({paragraph(Alignment::Center, {}),
                     paragraph(Alignment::Left, {Run{"x", font("Arial", 20)}}),
                     paragraph(Alignment::Right, {})});
    Paragraph indented = paragraph(Alignment::Center, {Run{"indented", font("Arial", 20)}});
    // The fields in order, as the message in readsLibreOfficeIndents names them: left, right and
    // first-line indent, space before, space after, line spacing and the line-multiple flag. Units
    // are those in which 1134 is 2 cm, so -283 is a hanging first line and 360 with true is one
    // and a half lines of 240.
    indented.spacing = {1134, 567, -283, 240, 120, 360, true};
    Paragraph exactLines = paragraph(Alignment::Left, {Run{"exact", font("Arial", 20)}});
    // By the variable names, a negative line spacing means exactly that height and a positive one,
    // without the multiple flag, means at least that height.
    exactLines.spacing.lineSpacing = -300;
    Paragraph atLeast = paragraph(Alignment::Right, {Run{"at least", font("Arial", 20)}});
    atLeast.spacing.lineSpacing = 280;
    atLeast.spacing.firstLineIndent = 720;
    QTest::newRow("indents and spacing") << document({indented, exactLines, atLeast});
    QTest::newRow("digits after escapes") << text(QStringLiteral("č123 \u00a0456 \\789 漢0"));
}

// The describe comparison comes first so a failure prints both documents readably; the == check
// that follows also covers the paragraph spacing that describe leaves out.
void TestRtfCodec::roundTrip()
{
    QFETCH(Document, doc);
    const QByteArray bytes = rtfWriter::write(doc);
    QVERIFY(rtfReader::looksLikeRtf(bytes));
    const std::optional<Document> back = rtfReader::read(bytes);
    QVERIFY(back);
    QCOMPARE(describe(*back), describe(doc));
    QVERIFY(*back == doc);
}

// Checks the literal bytes other readers rely on, not just this reader's round trip.
void TestRtfCodec::writesWhatOthersRead()
{
    CharFormat bold = font("MS Sans Serif", 16);
    bold.bold = true;
    const Document doc = document(
        {paragraph(Alignment::Center, {Run{QStringLiteral("Žluť"), bold},
                                       Run{QStringLiteral(" Ѫ"), font("MS Sans Serif", 16)}})});
    const QByteArray bytes = rtfWriter::write(doc);
    // The Czech text sets the document code page to 1250 and the font's charset to 238, both
    // written in the header and the font table.
    QVERIFY2(bytes.startsWith("{\\rtf1\\ansi\\ansicpg1250"), bytes.constData());
    QVERIFY2(bytes.contains("{\\f0\\fnil\\fcharset238 MS Sans Serif;}"), bytes.constData());
    QVERIFY2(bytes.contains("\\pard\\qc"), bytes.constData());
    // 16 half points is 8 pt; the space after \b ends the control word and is not part of the
    // text.
    QVERIFY2(bytes.contains("\\fs16\\b "), bytes.constData());
    // Every non-ASCII character as \uN with a fallback byte of its font's code page.
    QVERIFY2(bytes.contains("\\u381\\'8elu\\u357\\'9d"), bytes.constData());
    // A character no code page holds falls back to "?".
    QVERIFY2(bytes.contains("\\u1130?"), bytes.constData());
    // The document's group is closed and followed by CR LF.
    QVERIFY(bytes.endsWith("}\r\n"));
    // Every byte is below 0x80, because all non-ASCII characters are escaped.
    for (const char c : bytes)
        QVERIFY(uchar(c) < 0x80); // 7-bit clean
}

// Each row pairs RTF as other programs write it with the plain text the reader must extract;
// paragraphs join with "\n", and a final \par adds no empty paragraph.
void TestRtfCodec::readsWhatOthersWrite_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("nested groups") << QByteArray("{\\rtf1 a{b{\\b c}d}e}") << "abcde";
    QTest::newRow("optional destination")
        << QByteArray("{\\rtf1 a{\\*\\generator Riched20 10.0;}{\\*\\unknown x{y}}b}") << "ab";
    QTest::newRow("skipped destinations")
        << QByteArray("{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}"
                      "{\\pict\\pngblip 89504e47}{\\object{\\objdata 0102}}x}")
        << "x";
    QTest::newRow("binary data inside a skipped group")
        << QByteArray("{\\rtf1 a{\\*\\blob\\bin6 }{\\}\\ }b}") << "ab";
    // Outside a skipped group, \bin3 still swallows xyz as data rather than text.
    QTest::newRow("binary data in the text is no text")
        << QByteArray("{\\rtf1 a\\bin3 xyzb}") << "ab";
    QTest::newRow("field result shown, instruction not")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}") << "link";
    QTest::newRow("paragraphs and the last mark")
        << QByteArray("{\\rtf1 one\\par two\\par\r\n}") << "one\ntwo";
    QTest::newRow("line, tab, escapes")
        << QByteArray("{\\rtf1 a\\line b\\tab c\\\\\\{\\}\\~\\-\\_}")
        << QStringLiteral("a\u2028b\tc\\{}\u00a0\u00ad\u2011");
    // Font 0 names charset 238, so its \'e8\'9e read as čž even though \ansicpg1252 is set; font 1
    // names none, so the same \'e8 is read through code page 1252 as è.
    QTest::newRow("hex by the font's charset before \\ansicpg")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 Arial;}"
                      "{\\f1 Times;}}\\f0 \\'e8\\'9e \\f1 \\'e8}")
        << QStringLiteral("čž è");
    // With no charset in the font entry, \ansicpg1251 alone decides that \'c6 is Ж.
    QTest::newRow("hex by \\ansicpg when the font gives none")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\\'c6}")
        << QStringLiteral("Ж");
    QTest::newRow("double-byte charset")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'93\\'fa\\'96\\'7b}")
        << QStringLiteral("日本");
    QTest::newRow("unicode with skip counts")
        << QByteArray("{\\rtf1 \\u269\\'e8{\\uc2\\u382\\'9e\\'9e}\\uc0\\u353 x}")
        << QStringLiteral("čžšx");
    // Negative values count from 65536: -3908 is 61628, U+F0BC; -10179 is 55357, U+D83D, and -8704
    // is 56832, U+DE00, a pair that together make U+1F600.
    QTest::newRow("negative unicode and surrogate pairs")
        << QByteArray("{\\rtf1\\u-3908?\\u-10179?\\u-8704?}") << QStringLiteral("\uf0bc\U0001F600");
    // A high surrogate with no low one after it becomes U+FFFD.
    QTest::newRow("lone surrogate")
        << QByteArray("{\\rtf1\\u-10179?x}") << QStringLiteral("\ufffdx");
    QTest::newRow("skip ends at a group")
        << QByteArray("{\\rtf1\\uc3\\u269{a}b}") << QStringLiteral("čab");
    // Without entry groups each \fN starts a new entry ended by ';', so \'c6 reads as Ж under
    // charset 204 and as Ć under 238.
    QTest::newRow("font table without entry groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fcharset238 Arial;\\f1\\fcharset204 Courier;}"
                      "\\f1\\'c6\\f0\\'c6}")
        << QStringLiteral("ЖĆ");
    // Reading stops once the outermost group closes.
    QTest::newRow("text after the document's group is not read")
        << QByteArray("{\\rtf1 in}out") << "in";
    QTest::newRow("section and page breaks end a paragraph")
        << QByteArray("{\\rtf1 one\\sect two\\page three\\par}") << "one\ntwo\nthree";
    // \v hides text until \v0, \plain or the end of its group; the space after each control word
    // is a delimiter, which leaves the two spaces in "shown  also".
    QTest::newRow("hidden text is not shown")
        << QByteArray("{\\rtf1 shown {\\v hidden} also\\v  gone\\v0  back\\v  x\\plain  plain}")
        << "shown  also back plain";
    // A font with charset 128, the double-byte charset of the "double-byte charset" row; each row
    // below appends its own body.
    const QByteArray mincho("{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 ");
    // The lead byte \'93 and the trail byte \'fa still pair when a group lies between them, and
    // the bookmark destination after them adds no text.
    QTest::newRow("double-byte character split by a group")
        << mincho + "x\\'93{\\'fa}{\\'96}\\'7b{\\*\\bkmkstart a}y}" << QStringLiteral("x日本y");
    QTest::newRow("double-byte character split by a group and a format")
        << mincho + "\\'93{\\b\\'fa}}" << QStringLiteral("日");
    QTest::newRow("half a double-byte character is shown as such")
        << mincho + "x\\'93\\par\\'93\\u945?\\'93}" << QStringLiteral("x\ufffd\n\ufffdα\ufffd");
}

void TestRtfCodec::readsWhatOthersWrite()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(readRtf(rtf).plainText(), text);
}

void TestRtfCodec::readsFormatting()
{
    // The panose and falt groups inside font 0's entry must not reach the family name. The colour
    // table starts with an empty entry, so \cf1 is red and \highlight2 is blue.
    const Document doc =
        readRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial{\\*\\panose 020b}"
                "{\\*\\falt Helvetica};}{\\f1\\froman Times New Roman;}}\r\n"
                "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
                "\\pard\\qr\\fs20 plain \\b bold\\b0 \\i\\ul it\\ulnone\\i0  \\strike s\\strike0 "
                "\\f1\\cf1 red\\highlight2 hi\\plain  reset\\par"
                "\\qc{\\b x}y\\par\\pard z}");
    // \pard resets alignment to left, while \qc after the first \par carries into the second
    // paragraph.
    QCOMPARE(doc.paragraphs.size(), std::size_t(3));
    QCOMPARE(doc.paragraphs[0].alignment, Alignment::Right);
    QCOMPARE(doc.paragraphs[1].alignment, Alignment::Center);
    QCOMPARE(doc.paragraphs[2].alignment, Alignment::Left);

    CharFormat arial = font("Arial", 20);
    CharFormat bold = arial, italicUnder = arial, strike = arial;
    bold.bold = true;
    italicUnder.italic = italicUnder.underline = true;
    strike.strikeOut = true;
    CharFormat red = font("Times New Roman", 20), high = red;
    red.colour = 0xff0000;
    high.colour = 0xff0000;
    high.background = 0x0000ff;
    // \plain also returns the font to \deff0's Arial.
    CharFormat reset = font("Arial", 24); // RTF's own default size
    const std::vector<Run> expected{{"plain ", arial}, {"bold", bold},   {"it", italicUnder},
                                    {" ", arial},      {"s", strike},    {"red", red},
                                    {"hi", high},      {" reset", reset}};
    Paragraph want;
    want.alignment = Alignment::Right;
    want.runs = expected;
    QCOMPARE(describe(document({doc.paragraphs[0]})), describe(document({want})));
    QCOMPARE(doc.paragraphs[1].runs.size(), std::size_t(2));
    QVERIFY(doc.paragraphs[1].runs[0].format.bold);
    QVERIFY(!doc.paragraphs[1].runs[1].format.bold); // a group's formatting ends with it
}

// Our own writer's Czech, Russian and formatted text, opened and saved again by LibreOffice Writer
// (soffice --convert-to odt, then --convert-to rtf): everything comes back.
void TestRtfCodec::readsWhatLibreOfficeWrites()
{
    // QFINDTESTDATA locates the fixture by a path relative to the test's sources or binary.
    QFile file(QFINDTESTDATA("data/libreoffice-writer.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<Document> read = rtfReader::read(file.readAll());
    QVERIFY(read);
    QCOMPARE(read->paragraphs.size(), size_t(2));

    const Paragraph& first = read->paragraphs[0];
    QCOMPARE(first.alignment, Alignment::Center);
    QCOMPARE(first.runs.size(), size_t(2));
    QCOMPARE(first.runs[0].text, QStringLiteral("Příliš žluťoučký "));
    QCOMPARE(first.runs[0].format.family, QStringLiteral("Arial"));
    QCOMPARE(first.runs[0].format.halfPoints, 24);
    QVERIFY(first.runs[0].format.bold && !first.runs[0].format.italic);
    QCOMPARE(first.runs[1].text, QStringLiteral("kůň"));
    QVERIFY(first.runs[1].format.italic && !first.runs[1].format.bold);
    QCOMPARE(first.runs[1].format.colour, std::optional<Rgb>(0xFF0000));

    const Paragraph& second = read->paragraphs[1];
    QCOMPARE(second.alignment, Alignment::Right);
    QCOMPARE(second.runs.size(), size_t(1));
    QCOMPARE(second.runs[0].text, QStringLiteral("Привет €"));
    QCOMPARE(second.runs[0].format.family, QStringLiteral("Times New Roman"));
    QCOMPARE(second.runs[0].format.halfPoints, 20);
    QVERIFY(second.runs[0].format.underline && second.runs[0].format.strikeOut);
}

void TestRtfCodec::readsLibreOfficeIndents_data()
{
    QTest::addColumn<QString>("fixture");
    // Indents, spacing and line spacing as LibreOffice Writer writes them...
    QTest::newRow("written by LibreOffice") << QStringLiteral("data/libreoffice-indents.rtf");
    // ...and what it wrote after reading lexmorix's own save of that file: it read the same.
    QTest::newRow("lexmorix's save as LibreOffice read it")
        << QStringLiteral("data/libreoffice-indents-resaved.rtf");
}

void TestRtfCodec::readsLibreOfficeIndents()
{
    QFETCH(QString, fixture);
    QFile file(QFINDTESTDATA(fixture));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<Document> read = rtfReader::read(file.readAll());
    QVERIFY(read);
    QCOMPARE(read->paragraphs.size(), size_t(5));
    // 360 with the multiple flag is 1.5 times a single line of 240.
    const std::vector<ParagraphSpacing> expected = {
        {1134, 0, 0, 283, 142, 0, false},    // 2 cm left, space before and after
        {567, 1701, -283, 0, 283, 0, false}, // hanging first line, 3 cm right
        {0, 0, 850, 0, 283, 0, false},       // first-line indent
        {0, 0, 0, 0, 283, 360, true},        // one and a half lines
        {0, 0, 0, 0, 283, 0, false},
    };
    // Prints every field of a paragraph that differs, since ParagraphSpacing has no describe form.
    for (size_t i = 0; i < expected.size(); ++i) {
        const ParagraphSpacing& got = read->paragraphs[i].spacing;
        QVERIFY2(got == expected[i], qPrintable(QStringLiteral("paragraph %1: li %2 ri %3 fi %4 sb "
                                                               "%5 sa %6 sl %7 mult %8")
                                                    .arg(i)
                                                    .arg(got.leftIndent)
                                                    .arg(got.rightIndent)
                                                    .arg(got.firstLineIndent)
                                                    .arg(got.spaceBefore)
                                                    .arg(got.spaceAfter)
                                                    .arg(got.lineSpacing)
                                                    .arg(got.lineMultiple)));
    }
    QCOMPARE(read->paragraphs[2].alignment, Alignment::Center);
}

// An HTML page converted to RTF by LibreOffice Writer: its text names no size at all.
void TestRtfCodec::sizeNotGivenIsTwelvePoints()
{
    // A file that names no size at all: every run must come out at RTF's default of 24 half
    // points.
    QFile file(QFINDTESTDATA("data/libreoffice-no-sizes.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Document read = readRtf(file.readAll());
    QCOMPARE(read.plainText(), QStringLiteral("Plain paragraph\nBold centred\nLast"));
    for (const Paragraph& paragraph : read.paragraphs) {
        for (const Run& run : paragraph.runs)
            QCOMPARE(run.format.halfPoints, 24);
    }
    // Three runs: a has no size, b is set to 30 half points, and \plain returns c to 24 rather
    // than to a size set earlier.
    QCOMPARE(readRtf("{\\rtf1 a\\fs30 b\\plain c}").paragraphs[0].runs[2].format.halfPoints, 24);
}

// The last paragraph takes the alignment in force when its text ends, whether the document closes,
// is cut off or ends with \par. A \qc after that final \par starts no paragraph, so b stays
// right-aligned.
void TestRtfCodec::lastParagraphKeepsItsAlignment_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<Alignment>("last");
    QTest::newRow("closed document")
        << QByteArray("{\\rtf1\\qc a\\par\\pard\\qr b}") << Alignment::Right;
    QTest::newRow("truncated document")
        << QByteArray("{\\rtf1\\qc a\\par\\pard\\qj b") << Alignment::Justify;
    QTest::newRow("ended by its mark")
        << QByteArray("{\\rtf1\\qc a\\par\\pard\\qr b\\par\\qc}") << Alignment::Right;
}

void TestRtfCodec::lastParagraphKeepsItsAlignment()
{
    QFETCH(QByteArray, rtf);
    QFETCH(Alignment, last);
    const Document doc = readRtf(rtf);
    QCOMPARE(doc.plainText(), QStringLiteral("a\nb"));
    QCOMPARE(doc.paragraphs[0].alignment, Alignment::Center);
    QCOMPARE(doc.paragraphs[1].alignment, last);
}

// A null expected text only requires some paragraph to come out.
void TestRtfCodec::malformedInputNeverFails_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text"); // null: anything will do

    QTest::newRow("truncated in a control word") << QByteArray("{\\rtf1 abc\\pa") << "abc";
    QTest::newRow("truncated in a hex escape") << QByteArray("{\\rtf1 abc\\'") << "abc";
    QTest::newRow("truncated after one hex digit") << QByteArray("{\\rtf1 abc\\'4") << "abc";
    QTest::newRow("backslash at the end") << QByteArray("{\\rtf1 abc\\") << "abc";
    QTest::newRow("unbalanced closing braces") << QByteArray("{\\rtf1 a}}}}b") << "a";
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 a{{{{b") << "ab";
    QTest::newRow("absurd numbers")
        << QByteArray("{\\rtf1\\fs99999999999999999999\\f-99999999999\\cf2147483648 "
                      "\\u99999999 ab\\u-99999999 cd\\ansicpg-5\\'e8{\\uc999999\\u1 zzz}}")
        << QStringLiteral("bdè"); // each Unicode escape takes its fallback along
    // The length runs past the end, so reading stops and a is kept.
    QTest::newRow("binary length past the end")
        << QByteArray("{\\rtf1 a\\bin2147483647 xyz") << "a";
    // A negative length takes no bytes, so b stays text.
    QTest::newRow("negative binary length") << QByteArray("{\\rtf1 a\\bin-5 b}") << "ab";
    QTest::newRow("very long control word")
        << QByteArray("{\\rtf1 \\") + QByteArray(100000, 'x') + " a}"
        << "a";
    // 5000 open braces exceed the 4000 that malformedInputNeverFails checks, so the whole input
    // comes back as plain text.
    QTest::newRow("too deep to be a document, read as plain text")
        << QByteArray("{\\rtf1") + QByteArray(5000, '{') << QString();
    QTest::newRow("colour table entries without end")
        << QByteArray("{\\rtf1{\\colortbl") + QByteArray(200000, ';') + "}\\cf99999 x}"
        << "x";
    // The explicit length of 16 keeps the NUL bytes; built from the literal alone, the QByteArray
    // would stop at the first NUL.
    QTest::newRow("NUL bytes") << QByteArray("{\\rtf1 a\0b\\'00c}", 16) << "abc";
}

// Goes through notesFile::fromBytes, which returns a Document instead of an optional, so every
// input, however broken, must still give at least one paragraph.
void TestRtfCodec::malformedInputNeverFails()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const Document doc = notesFile::fromBytes(bytes, utf8(), Alignment::Center);
    QVERIFY(!doc.paragraphs.empty());
    if (!text.isNull())
        QCOMPARE(doc.plainText(), text);
    // Plain text decoded as Latin-1 is used as the expected result.
    if (bytes.count('{') > 4000) // not rich text: shown as it is
        QCOMPARE(doc.plainText(), QString::fromLatin1(bytes));
}

// Bytes that do not open exactly with an RTF header are plain text: CR, LF and CR LF each end a
// line, and LF followed by CR ends two.
void TestRtfCodec::plainText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    // Even an empty file gives one empty paragraph.
    QTest::newRow("empty file") << QByteArray() << QStringList{""};
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\n") << QStringList{"one", "two"};
    QTest::newRow("LF and CR alike") << QByteArray("a\nb\rc") << QStringList{"a", "b", "c"};
    QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    // A line end at the very end starts no new line, so four CR LF pairs around x give four lines,
    // not five.
    QTest::newRow("empty lines kept")
        << QByteArray("\r\n\r\nx\r\n\r\n") << QStringList{"", "", "x", ""};
    QTest::newRow("not quite RTF") << QByteArray("{\\rtx1 \\b x}") << QStringList{"{\\rtx1 \\b x}"};
    QTest::newRow("RTF after a blank is text")
        << QByteArray(" {\\rtf1 x}") << QStringList{" {\\rtf1 x}"};
    QTest::newRow("tabs stay") << QByteArray("a\tb") << QStringList{"a\tb"};
    // Only a byte-order mark at the start is dropped; a later one stays as U+FEFF.
    QTest::newRow("UTF-8 byte-order mark is no text")
        << QByteArray("\xef\xbb\xbf\xc4\x8d\r\n\xef\xbb\xbf")
        << QStringList{"č", QString(QChar(0xfeff))};
    // What RTF cannot carry back is no text: control characters, bytes that are not UTF-8.
    QTest::newRow("control characters dropped")
        << QByteArray("p\x01\0\0\0\r\ntext\n", 12) << QStringList{"p", "text"};
    // The literal is split because "\xffb" would be read as one hex escape, not as \xff followed
    // by b.
    QTest::newRow("invalid UTF-8 shown as replacement") << QByteArray("a\xff"
                                                                      "b")
                                                        << QStringList{QStringLiteral("a\ufffdb")};
}

// Plain text gets the caller's alignment on every paragraph and a default CharFormat on every run.
void TestRtfCodec::plainText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const Document doc = notesFile::fromBytes(bytes, utf8(), Alignment::Center);
    QStringList got;
    for (const Paragraph& p : doc.paragraphs) {
        got << p.text();
        QCOMPARE(p.alignment, Alignment::Center);
        for (const Run& run : p.runs)
            QVERIFY(run.format == CharFormat{});
    }
    QCOMPARE(got, lines);
}

// Plain text is decoded with the codec the caller passes, here code page 1250, unless a byte-order
// mark is present.
void TestRtfCodec::plainTextInTheFieldsCodePage()
{
    const TextCodec cp1250(TextCodec::Kind::Windows1250);
    QCOMPARE(notesFile::fromBytes("\xe8\x9e", cp1250, Alignment::Left).plainText(),
             QStringLiteral("čž"));
    QCOMPARE(notesFile::fromBytes("\xc4\x8d", utf8(), Alignment::Left).plainText(),
             QStringLiteral("č"));
    // A byte-order mark says the text is UTF-8, whatever the fields' code page.
    QCOMPARE(notesFile::fromBytes("\xef\xbb\xbf\xc4\x8d", cp1250, Alignment::Left).plainText(),
             QStringLiteral("č"));
}

void TestRtfCodec::fileErrors()
{
    TestWorkspace workspace;
    const Document doc = text(QStringLiteral("kept"));

    // A missing file raises EFOpenError, kept apart from the read failure checked at the end.
    QVERIFY_THROWS_EXCEPTION(
        EFOpenError, notesFile::load(QStringLiteral("missing.rtf"), utf8(), Alignment::Left));

    // A folder with the target's name makes creating the file fail; the message quotes the full
    // path.
    QDir().mkdir(QStringLiteral("folder.rtf"));
    try {
        notesFile::save(QStringLiteral("folder.rtf"), doc);
        QFAIL("saved over a folder");
    } catch (const EFCreateError& failure) {
        QVERIFY2(failure.message().startsWith(QStringLiteral("Cannot create file \"") +
                                              fileio::fullPath("folder.rtf") + u'"'),
                 qPrintable(failure.message()));
    }

    notesFile::save(QStringLiteral("notes.rtf"), doc);
    const QByteArray before = workspace.readFile(QStringLiteral("notes.rtf"));
    // The injected fault makes every write fail, so the save must raise failedToSaveStream and
    // leave the earlier file as it was.
    FileFaults faults;
    faults.writes = FileFaults::Writes::Full;
    try {
        notesFile::save(QStringLiteral("notes.rtf"), text(QStringLiteral("lost")), faults);
        QFAIL("a failed write went unnoticed");
    } catch (const EOutOfResources& failure) {
        QCOMPARE(failure.message(), QString::fromLatin1(notesTexts::failedToSaveStream));
    }
    QCOMPARE(workspace.readFile(QStringLiteral("notes.rtf")), before); // never half-written
    QCOMPARE(notesFile::load(QStringLiteral("notes.rtf"), utf8(), Alignment::Left), doc);

    // A file that opens but cannot be read is a failed load, not a file that is not there.
    faults.reads = FileFaults::Reads::Fail;
    QCOMPARE(loadFailure(QStringLiteral("notes.rtf"), faults),
             QString::fromLatin1(notesTexts::failedToLoadStream));
}

// A file too big to edit is refused before a byte of it is read, whatever it holds.
void TestRtfCodec::tooBigIsRefusedUnread_data()
{
    // Both sizes are over the limit; the second is far beyond any memory a read could fill.
    QTest::addColumn<qint64>("size");
    QTest::newRow("more bytes than the editor takes characters") << notesFile::kTextLimit + 1;
    QTest::newRow("more than memory holds") << (qint64(4) << 40); // 4 TiB
}

void TestRtfCodec::tooBigIsRefusedUnread()
{
    QFETCH(qint64, size);
    TestWorkspace workspace;
    QFile file(QStringLiteral("big.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size)); // sparse: no disk used
    file.close();
    // No fault is set; the object only counts read calls, and a count of zero shows the size was
    // checked before any read.
    const FileFaults counted;
    QCOMPARE(loadFailure(QStringLiteral("big.txt"), counted),
             QString::fromLatin1(notesTexts::failedToLoadStream));
    QCOMPARE(counted.readCalls.load(), 0);
}

// /proc reports no size for its files: their text is read all the same.
void TestRtfCodec::fileWhoseSizeSaysNothingIsRead()
{
    // The file reports no size, yet the load must read it to the end; it decodes as plain text, so
    // the alignment given is applied.
    const Document read =
        notesFile::load(QStringLiteral("/proc/self/status"), utf8(), Alignment::Center);
    QVERIFY(read.paragraphs.size() > 5);
    QVERIFY(read.paragraphs[0].text().startsWith(QStringLiteral("Name:")));
    QCOMPARE(read.paragraphs[0].alignment, Alignment::Center);
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication; the .moc include supplies the
// Q_OBJECT code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(TestRtfCodec)
#include "tst_rtfcodec.moc"
