// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Lexmora.h"
#include "fields/TComboBox.h"
#include "io/Exceptions.h"
#include "listings/DirectoryEntries.h"
#include "listings/FileNamePattern.h"
#include "listings/ListingTexts.h"
#include "listings/NameOrder.h"
#include "listings/TDirectoryListBox.h"
#include "listings/TFileListBox.h"
#include "lists/storage/ListModel.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The folder as the system spells it (the temporary folder may lie behind a link).
QString canonical(const QString& path)
{
    // canonicalFilePath resolves links, "." and ".." and gives an empty string for a path that
    // does not exist, so comparisons through this helper only mean something for folders that are
    // really there.
    return QFileInfo(path).canonicalFilePath();
}

// An unreadable or absent file gives "<missing>" rather than an empty array. A test expecting an
// empty list file, as for a folder holding only folders, therefore still fails when no file was
// written at all.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Parent folders are made first, so a nested path such as "windows/a.exe" works in one call. A
// failed open records a test failure and returns from this helper alone; the calling test goes on.
void makeFile(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// Every entry, the last included, is followed by CR LF. An empty list gives an empty array, which
// is the content expected of a list file for a folder with no matching entries.
QByteArray listFileBytes(const QByteArrayList& entries)
{
    QByteArray bytes;
    for (const QByteArray& entry : entries)
        bytes += entry + "\r\n";
    return bytes;
}

// The head entries of a listing of `folder`: the root, then each component of its path.
QByteArrayList headEntries(const QString& folder)
{
    // For a folder whose canonical path is /tmp/ws/home this gives "/", "tmp", "ws", "home". The
    // parts are encoded with encodeName so they compare with the byte entries the combo box holds.
    QByteArrayList heads{"/"};
    for (const QString& part : canonical(folder).split(u'/', Qt::SkipEmptyParts))
        heads << QFile::encodeName(part);
    return heads;
}

// A world with drive C at <workspace>/home holding visible and hidden folders and files, the
// program started in <workspace>/work.
struct DriveC {
    // Declared first because members are initialised in declaration order, and home and work are
    // derived from the workspace's folder.
    TestWorkspace workspace;
    // Paths the tests type as "c:\\..." land under this folder, as the checks below show:
    // "c:\\gamma" becomes home/gamma.
    QString home = canonical(workspace.filePath(QStringLiteral("home")));
    QString work = canonical(workspace.filePath(QStringLiteral("work")));

    // The hidden folders and ".profile" let tests show that directory listings leave hidden
    // folders out while file listings keep hidden files.
    DriveC()
    {
        // mkpath makes every missing level, so "gamma/deeper" also creates gamma and "program
        // files/Common" creates "program files".
        for (const char* folder : {"Beta", "alpha", ".hidden", "gamma/deeper", "windows/sub",
                                   "program files/Common", "program files/.cache"})
            QDir(home).mkpath(QString::fromLatin1(folder));
        // Names mix letter case and include names with and without an extension, so sorting and
        // pattern matching are exercised in both respects.
        for (const char* file : {"notes.txt", ".profile", "Zeta.TXT", "run.exe", "README",
                                 "windows/a.exe", "windows/B.EXE", "windows/c.dll"})
            makeFile(home + u'/' + QString::fromLatin1(file));
        // started-here.txt is the only file in work, so a file listing of the startup folder can
        // be recognised by it alone.
        makeFile(work + QStringLiteral("/started-here.txt"));
    }
    // Plain concatenation with no normalisation: at("windows/a.exe") is home + "/windows/a.exe".
    QString at(const char* path) const { return home + u'/' + QString::fromLatin1(path); }
};

// Showing and activating in the constructor means every trigger in a test acts on a live, focused
// form.
struct Window : WindowFixture {
    Window() { showAndActivate(); }
    // The two combo boxes of the form: the tests read listings from the primary one and check
    // whether commands clear the secondary one.
    TComboBox& primary() const { return *controls::ComboBox1(form()); }
    TComboBox& secondary() const { return *controls::ComboBox2(form()); }
    QByteArrayList primaryEntries() const { return entries(primary()); }
    // Collects, in the order they were raised, the texts of the errors the scripted dialogs
    // recorded, so a test can compare all of them at once.
    QStringList errorTexts() const
    {
        QStringList texts;
        for (const ScriptedDialogs::Error& error : dialogs.errors)
            texts << error.text;
        return texts;
    }
    // Gives both fields known contents before a command. "old 2" is selected in the primary box,
    // and the secondary box has one item plus a typed text that differs from it, so a test can
    // tell whether a command clears, keeps or replaces each of them.
    void fillFields() const
    {
        primary().items().append("old 1");
        primary().items().append("old 2");
        // Index 1 is the second item, "old 2".
        primary().setItemIndex(1);
        secondary().items().append("meaning");
        secondary().setText("typed meaning");
    }
};

QString currentDirectory()
{
    // Canonical so that it compares equal to DriveC's paths even when the temporary folder is
    // reached through a link.
    return canonical(QDir::currentPath());
}

// Takes every file descriptor the process may still open, under a lowered limit, until it goes.
class AllFilesOpen {
public:
    // Lowers the soft limit to at most 1024 and then duplicates standard input until dup fails.
    // The cap keeps the loop short even when the original limit is very large.
    AllFilesOpen()
    {
        ::getrlimit(RLIMIT_NOFILE, &m_limit);
        rlimit lowered = m_limit;
        // Only the soft limit changes. The hard limit is kept, so the original soft limit can be
        // restored in the destructor.
        lowered.rlim_cur = std::min<rlim_t>(m_limit.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd; (fd = ::dup(STDIN_FILENO)) >= 0;)
            m_taken.append(fd);
    }
    // Closes every descriptor taken, then puts the saved limit back, so later checks and tests can
    // open files again.
    ~AllFilesOpen()
    {
        for (const int fd : m_taken)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &m_limit);
    }
    // Copying is forbidden: two copies would close the same descriptors twice and restore the
    // limit twice.
    AllFilesOpen(const AllFilesOpen&) = delete;
    AllFilesOpen& operator=(const AllFilesOpen&) = delete;

private:
    // The limits as they were before construction; the destructor restores them.
    rlimit m_limit{};
    // Every descriptor obtained by dup, each one closed in the destructor.
    QList<int> m_taken;
};

} // namespace

// QTest runs these slots in declaration order. Each slot whose name ends in _data feeds rows to
// the slot of the same name without that suffix.
class TestListings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void texts();
    void patterns_data();
    void patterns();
    void sortingIgnoresCaseByCollation();
    void sortingMatchesTheCollator_data();
    void sortingMatchesTheCollator();
    void patternsThatMatchEveryName_data();
    void patternsThatMatchEveryName();

    void rootDirectoryListListsDriveC();
    void missingFixedFolderChangesNothing_data();
    void missingFixedFolderChangesNothing();
    void programFilesList();
    void cancelledChooseListsStartupFolder();
    void chooseDirectoryFailures_data();
    void chooseDirectoryFailures();
    void chooseDirectoryTakesHostPaths();
    void driveRelativePathGoesOnFromTheWorkingDirectory();
    void collatorEqualNamesStayApart_data();
    void collatorEqualNamesStayApart();
    void lineBreaksInNamesShowAsQuestionMarks();
    void lettersOfTheStartFolderCount_data();
    void lettersOfTheStartFolderCount();
    void ownDirectoryAsTypedChangesNothing();
    void listFileThatCannotBeCreated();

    void rootFilesKeepsFieldsAndListsHiddenFiles();
    void patternPersistsAcrossFileCommands();
    void severalPatternsAndDoubleMatches();
    void fileNameSelectsOrBecomesThePattern();
    void firstFileListingGoesBackToStartupFolder();
    void unchangedFileListerWritesWhereTheDirectoryListingWent();
    void fileListingFailureAfterFirstReading();
    void tooManyOpenFilesLeavesTheListersAsTheyWere();
    void foldersDifferingInCaseAreTwoFolders();
    void rawNameBytesReachTheListFile();
};

// Runs once before all tests. The default QLocale is fixed so that anything following it does not
// depend on the machine's own locale.
void TestListings::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Pins the fixed strings the program uses. The folders are spelt with a lowercase drive letter and
// backslashes, and the list files are named dir.log and files.log.
void TestListings::texts()
{
    QCOMPARE(listingTexts::promptCaption, "Choose Directory");
    QCOMPARE(listingTexts::promptLabel, "Directory Label:");
    QCOMPARE(listingTexts::promptPreset, "");
    QCOMPARE(listingTexts::rootFolder, "c:\\");
    QCOMPARE(listingTexts::programFilesFolder, "c:\\program files");
    QCOMPARE(listingTexts::windowsFolder, "c:\\windows");
    QCOMPARE(listingTexts::directoryListFile, "dir.log");
    QCOMPARE(listingTexts::fileListFile, "files.log");
}

// The rows cover the cases where "*.*" and "name.*" match names with no dot at all, case is
// ignored beyond ASCII, "?" stands for exactly one character, and a plain file name works as a
// pattern.
void TestListings::patterns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");

    QTest::newRow("*.* without a dot") << "README"
                                       << "*.*" << true;
    QTest::newRow("*.* with a dot") << "a.b.c"
                                    << "*.*" << true;
    QTest::newRow("name.* without a dot") << "readme"
                                          << "README.*" << true;
    QTest::newRow("case ignored") << "Zeta.TXT"
                                  << "*.txt" << true;
    QTest::newRow("non-ASCII case ignored") << "ÁRVÍZ.txt"
                                            << "árvíz.*" << true;
    QTest::newRow("other extension") << "notes.txt"
                                     << "*.exe" << false;
    QTest::newRow("longer extension") << "notes.txts"
                                      << "*.txt" << false;
    QTest::newRow("? is one character") << "a.exe"
                                        << "?.exe" << true;
    QTest::newRow("? is not two") << "ab.exe"
                                  << "?.exe" << false;
    QTest::newRow("? is not none") << ".exe"
                                   << "?.exe" << false;
    // For "*abd" against "abcabd", the star first takes nothing and "abcabd" fails against "abd".
    // It must then grow until it covers "abc", and the remaining "abd" matches.
    QTest::newRow("* goes back") << "abcabd"
                                 << "*abd" << true;
    QTest::newRow("* then ?") << "x.tar.gz"
                              << "*.??" << true;
    QTest::newRow("hidden name") << ".profile"
                                 << "*" << true;
    QTest::newRow("file name as pattern") << "C.DLL"
                                          << "c.dll" << true;
    QTest::newRow("file name as pattern, other name") << "cc.dll"
                                                      << "c.dll" << false;
}

void TestListings::patterns()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    // Checks the free function on one row; the compiled FileNamePattern is checked separately
    // below.
    QCOMPARE(matchesFileNamePattern(name, pattern), matches);
}

void TestListings::sortingIgnoresCaseByCollation()
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QByteArrayList names{"b", "A", "\xc3\xa9t\xc3\xa9", "f", "a", "e", "\xff", "\xfe"};
    // Sorts the list in place, using the given locale's collation.
    sortIgnoringCase(names, english);
    // "été" sorts with the e's, not after every ASCII name as its bytes would; "A" and "a" are
    // equal to the collation and go by their bytes.
    QCOMPARE(names.mid(0, 6), (QByteArrayList{"A", "a", "b", "e", "\xc3\xa9t\xc3\xa9", "f"}));
    // Two names that are not text are still two names.
    QCOMPARE(names.size(), 8);
}

void TestListings::sortingMatchesTheCollator_data()
{
    QTest::addColumn<QString>("locale");
    // "C" is included so the ordering also holds under the plain locale, not only under language
    // collations.
    for (const char* locale : {"C", "en_US", "de_DE", "sv_SE", "cs_CZ"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

// Names sorted by collation keys on several threads come out as one comparison of QCollator's at
// a time would put them, the bytes deciding between names it calls equal: many names, so the
// threads' parts are merged, of letters in both cases, accents composed and decomposed, a soft
// hyphen, a character beyond 16 bits and bytes that are not UTF-8.
void TestListings::sortingMatchesTheCollator()
{
    QFETCH(QString, locale);
    const QLocale collation(locale);
    const QByteArrayList pieces{"a",    "A",        "b",        "Z",           "z",
                                "0",    "9",        "_",        ".",           "-",
                                " ",    "\xc3\xa9", "\xc3\x89", "e\xcc\x81",   "\xc3\x9f",
                                "ss",   "\xc2\xad", "\xc3\xb6", "\xc3\xa4",    "\xf0\x9d\x94\x84",
                                "\xff", "\xc5\x99", "ch",       "\xe1\xba\x9e"};
    // A fixed seed gives the same names on every run, so a failure can be repeated.
    quint32 state = 12345;
    const auto next = [&state] {
        // A linear congruential step. Unsigned arithmetic wraps modulo 2^32, so the overflow is
        // defined.
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat with short periods, so they are shifted away
        // before use.
        return state >> 8;
    };
    QByteArrayList names;
    // Each of the 40,000 names joins 1 to 6 random pieces.
    for (int i = 0; i < 40'000; ++i) {
        QByteArray name;
        // next() % 6 is 0 to 5, so each name has between 1 and 6 pieces.
        for (quint32 length = 1 + next() % 6; length > 0; --length)
            name += pieces[qsizetype(next() % quint32(pieces.size()))];
        names << name;
    }
    // The expected order is built by a plain sort on one thread, with one collator comparison at a
    // time.
    QByteArrayList expected = names;
    QCollator collator(collation);
    // Case-insensitive comparison makes "a" and "A" equal, so the byte tie-break below decides
    // between them.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const QByteArray& a, const QByteArray& b) {
                         const int collated = collator.compare(fileNameText(a), fileNameText(b));
                         // Names the collator calls equal fall back to byte order, so only
                         // identical names tie, and identical names can swap places without
                         // changing the result.
                         return collated != 0 ? collated < 0 : a < b;
                     });
    sortIgnoringCase(names, collation);
    QCOMPARE(names, expected);
    // An empty list must be accepted and stay empty.
    QByteArrayList none;
    sortIgnoringCase(none, collation);
    QVERIFY(none.isEmpty());
}

void TestListings::patternsThatMatchEveryName_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("everyName");
    QTest::newRow("*") << "*" << true;
    QTest::newRow("*.*") << "*.*" << true;
    QTest::newRow("**.*") << "**.*" << true;
    // Rows with false are checked only for the flag and no matching is tried, so a false answer
    // may be a cautious one.
    QTest::newRow(".*") << ".*" << false;
    QTest::newRow("*.**") << "*.**" << false;
    QTest::newRow("?*") << "?*" << false;
    QTest::newRow("*.txt") << "*.txt" << false;
    QTest::newRow("empty") << "" << false;
}

// A pattern found to match every name needs no name looked at; it must really match them all.
void TestListings::patternsThatMatchEveryName()
{
    QFETCH(QString, pattern);
    QFETCH(bool, everyName);
    // Compiles the pattern once; matchesEveryName and matches are then asked of the compiled form.
    const FileNamePattern compiled(pattern);
    QCOMPARE(compiled.matchesEveryName(), everyName);
    // Only a true answer is tried on names. A wrong true answer would let a lister skip names that
    // do not really match.
    if (!everyName)
        return;
    // The sample names include one with no dot, a hidden name, a one-letter name and a non-ASCII
    // name with an uppercase extension.
    for (const char* name : {"README", "a.b", ".profile", "x", "\xc3\xa9.TXT"})
        QVERIFY2(compiled.matches(QString::fromUtf8(name)), name);
}

void TestListings::rootDirectoryListListsDriveC()
{
    // A fresh workspace, so the listing sees only the folders DriveC made.
    DriveC c;
    Window window;
    window.fillFields();
    // Taken before the command, to show that listing does not change the counter.
    const QString counter = window.counter();

    window.trigger("DirectoryList1");

    QCOMPARE(window.errorTexts(), QStringList());
    const QByteArrayList expected =
        headEntries(c.home) + QByteArrayList{"alpha", "Beta", "gamma", "program files", "windows"};
    QCOMPARE(window.primaryEntries(), expected);
    // The command empties both fields entirely: no text, no selection, and no items in the
    // secondary box.
    QCOMPARE(window.primary().text(), QByteArray());
    QCOMPARE(window.primary().itemIndex(), -1);
    QCOMPARE(window.secondary().text(), QByteArray());
    QCOMPARE(window.secondary().items().size(), 0);
    QCOMPARE(window.counter(), counter);
    // The list file holds exactly the entries shown and is written in the folder listed, which
    // becomes the working directory.
    QCOMPARE(readBytes(c.at("dir.log")), listFileBytes(expected));
    QCOMPARE(currentDirectory(), c.home);
    // Nothing is written in the startup folder.
    QVERIFY(!QFileInfo::exists(c.work + QStringLiteral("/dir.log")));
}

void TestListings::missingFixedFolderChangesNothing_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("emptiesFields");
    // Both commands fail the same way when their folder is gone, but only the program files
    // command empties the fields first.
    QTest::newRow("program files") << QByteArray("ProgramFilesList1") << "program files" << true;
    QTest::newRow("windows") << QByteArray("Windows1") << "windows" << false;
}

void TestListings::missingFixedFolderChangesNothing()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, folder);
    QFETCH(bool, emptiesFields);
    DriveC c;
    // The folder is removed before the window exists, so the command finds it missing on first
    // use.
    QVERIFY(QDir(c.home + u'/' + folder).removeRecursively());
    Window window;
    window.fillFields();

    window.trigger(command.constData());

    QCOMPARE(window.errorTexts(), QStringList{QStringLiteral("File not found.")});
    // The working directory stays at the startup folder.
    QCOMPARE(currentDirectory(), c.work);
    QCOMPARE(window.primaryEntries(),
             emptiesFields ? QByteArrayList() : (QByteArrayList{"old 1", "old 2"}));
    QCOMPARE(window.secondary().text(), emptiesFields ? QByteArray() : "typed meaning");
    // No list file appears in either folder; work still holds only its own file.
    QCOMPARE(QDir(c.work).entryList(QDir::Files), QStringList{"started-here.txt"});
    QCOMPARE(QDir(c.home).entryList({"*.log"}, QDir::Files), QStringList());
}

void TestListings::programFilesList()
{
    DriveC c;
    Window window;
    window.trigger("ProgramFilesList1");
    // "program files/.cache" is hidden and so is not listed; "Common" is the only entry after the
    // head entries.
    const QByteArrayList expected = headEntries(c.at("program files")) + QByteArrayList{"Common"};
    QCOMPARE(window.primaryEntries(), expected);
    QCOMPARE(readBytes(c.at("program files/dir.log")), listFileBytes(expected));
    QCOMPARE(currentDirectory(), c.at("program files"));
}

void TestListings::cancelledChooseListsStartupFolder()
{
    DriveC c;
    // Gives the startup folder a subfolder, so its listing is recognisable.
    QDir(c.work).mkpath(QStringLiteral("inside"));
    Window window;
    window.fillFields();
    // The next prompt will be cancelled.
    window.dialogs.cancelPrompt();

    window.trigger("ChooseaDirectory1");

    // The prompt was shown once, with the caption and label pinned in texts() and an empty preset.
    QCOMPARE(window.dialogs.prompts.size(), 1);
    QCOMPARE(window.dialogs.prompts[0].caption, QStringLiteral("Choose Directory"));
    QCOMPARE(window.dialogs.prompts[0].label, QStringLiteral("Directory Label:"));
    QCOMPARE(window.dialogs.prompts[0].preset, QString());
    // After a cancel, the startup folder is listed and its dir.log is written there.
    const QByteArrayList expected = headEntries(c.work) + QByteArrayList{"inside"};
    QCOMPARE(window.primaryEntries(), expected);
    QCOMPARE(window.secondary().items().size(), 0);
    QCOMPARE(window.secondary().text(), QByteArray());
    QCOMPARE(readBytes(c.work + QStringLiteral("/dir.log")), listFileBytes(expected));
    QCOMPARE(currentDirectory(), c.work);
}

void TestListings::chooseDirectoryFailures_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    // A missing last folder gives "File not found.", while a missing or non-folder component
    // earlier in the path, or a drive other than C, gives "Invalid filename.". A relative host
    // path to a missing folder gives "File not found.".
    QTest::newRow("missing last folder") << "c:\\gamma\\missing"
                                         << "File not found.";
    QTest::newRow("missing parent") << "c:\\missing\\deeper"
                                    << "Invalid filename.";
    QTest::newRow("file on the way") << "c:\\notes.txt\\x"
                                     << "Invalid filename.";
    QTest::newRow("other drive") << "d:\\"
                                 << "Invalid filename.";
    QTest::newRow("missing host folder") << "../nowhere"
                                         << "File not found.";
}

void TestListings::chooseDirectoryFailures()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    DriveC c;
    Window window;
    // First moves to gamma, so that there is a dir.log and a lister directory to compare against
    // after the failure.
    window.dialogs.answerPrompt(QStringLiteral("c:\\gamma"));
    window.trigger("ChooseaDirectory1");
    QCOMPARE(currentDirectory(), c.at("gamma"));
    const QByteArray before = readBytes(c.at("gamma/dir.log"));
    // Fields are filled after the good listing, so emptying them is caused by the failing request.
    window.fillFields();

    window.dialogs.answerPrompt(answer);
    window.trigger("ChooseaDirectory1");

    QCOMPARE(window.errorTexts(), QStringList{message});
    // The failure still empties both fields, while the working directory, the lister's directory
    // and gamma/dir.log stay as they were.
    QCOMPARE(window.primaryEntries(), QByteArrayList());
    QCOMPARE(window.secondary().items().size(), 0);
    QCOMPARE(readBytes(c.at("gamma/dir.log")), before);
    QCOMPARE(currentDirectory(), c.at("gamma"));
    QCOMPARE(window.form().DirectoryListBox1.directory(), QFile::encodeName(c.at("gamma")));
}

void TestListings::chooseDirectoryTakesHostPaths()
{
    DriveC c;
    Window window;
    // A host path, absolute; then one relative to the folder listed, with "..".
    window.dialogs.answerPrompt(c.at("windows"));
    window.trigger("ChooseaDirectory1");
    QCOMPARE(window.primaryEntries(), headEntries(c.at("windows")) + QByteArrayList{"sub"});

    // Backslashes and slashes both separate folders, a trailing separator is allowed, and ".."
    // goes up from windows, the folder listed before.
    window.dialogs.answerPrompt(QStringLiteral("..\\gamma/"));
    window.trigger("ChooseaDirectory1");
    QCOMPARE(window.errorTexts(), QStringList());
    QCOMPARE(window.primaryEntries(), headEntries(c.at("gamma")) + QByteArrayList{"deeper"});
    QCOMPARE(currentDirectory(), c.at("gamma"));

    // A final file name is no folder: the folder holding it is listed.
    window.dialogs.answerPrompt(QStringLiteral("c:\\windows\\a.exe"));
    window.trigger("ChooseaDirectory1");
    QCOMPARE(currentDirectory(), c.at("windows"));
    // A folder without subfolders lists only its head entries.
    window.dialogs.answerPrompt(QStringLiteral("sub"));
    window.trigger("ChooseaDirectory1");
    QCOMPARE(window.primaryEntries(), headEntries(c.at("windows/sub")));
}

void TestListings::driveRelativePathGoesOnFromTheWorkingDirectory()
{
    DriveC c;
    Window window;
    window.dialogs.answerPrompt(QStringLiteral("c:\\gamma"));
    window.trigger("ChooseaDirectory1");

    // The working directory is on drive C now, so it is the drive's current folder.
    window.dialogs.answerPrompt(QStringLiteral("c:deeper"));
    window.trigger("ChooseaDirectory1");
    QCOMPARE(window.errorTexts(), QStringList());
    // "c:deeper" is resolved against gamma, so gamma/deeper is listed; having no subfolders, it
    // gives only head entries.
    QCOMPARE(window.primaryEntries(), headEntries(c.at("gamma/deeper")));
    QCOMPARE(currentDirectory(), c.at("gamma/deeper"));

    // Going up from there still stops at the drive's root.
    window.dialogs.answerPrompt(QStringLiteral("c:..\\..\\..\\..\\windows"));
    window.trigger("ChooseaDirectory1");
    QCOMPARE(window.errorTexts(), QStringList());
    QCOMPARE(currentDirectory(), c.at("windows"));
}

void TestListings::collatorEqualNamesStayApart_data()
{
    QTest::addColumn<bool>("folders");
    QTest::newRow("folders") << true;
    QTest::newRow("files") << false;
}

void TestListings::collatorEqualNamesStayApart()
{
    QFETCH(bool, folders);
    DriveC c;
    // Pairs the collation calls equal: letter case, composed and decomposed accents, a soft
    // hyphen, a control character. Each is a file or folder of its own here.
    const QByteArrayList sorted{"a\x01z",       "az",          "Docs",           "docs",
                                "cafe\xcc\x81", "caf\xc3\xa9", "pre\xc2\xadset", "preset"};
    // A separate folder, so only the eight test names are listed besides the head entries.
    QDir(c.home).mkpath(QStringLiteral("box"));
    for (const QByteArray& name : sorted) {
        const QString path = c.at("box/") + QFile::decodeName(name);
        if (folders)
            QVERIFY(QDir().mkdir(path));
        else
            makeFile(path);
    }
    Window window;
    window.dialogs.answerPrompt(QStringLiteral("c:\\box"));
    // Folders are listed by choosing the directory. Files are listed with Any1, given the folder
    // alone.
    window.trigger(folders ? "ChooseaDirectory1" : "Any1");
    QCOMPARE(window.errorTexts(), QStringList());
    const QByteArrayList entries = window.primaryEntries();
    // Directory listings begin with head entries and file listings do not; the head entries are
    // skipped before comparing.
    const qsizetype heads = folders ? headEntries(c.at("box")).size() : 0;
    // Ordered by the collation; equal names by their bytes. No name is left out.
    const QByteArrayList expected{"a\x01z", "az",   "cafe\xcc\x81", "caf\xc3\xa9",
                                  "Docs",   "docs", "preset",       "pre\xc2\xadset"};
    QCOMPARE(entries.mid(heads), expected);
}

void TestListings::lineBreaksInNamesShowAsQuestionMarks()
{
    DriveC c;
    // A folder whose own name holds a line feed, holding a folder and a file with a carriage
    // return, a line feed and both.
    const QString folder = c.at("new\nline");
    // mkpath also creates the folder whose own name holds the line feed.
    for (const char* name : {"in\rside", "both\r\nends"})
        QVERIFY(QDir(c.home).mkpath(folder + u'/' + QString::fromLatin1(name)));
    makeFile(folder + QStringLiteral("/file\nname.txt"));
    makeFile(folder + QStringLiteral("/plain.txt"));
    Window window;

    window.dialogs.answerPrompt(folder);
    window.trigger("ChooseaDirectory1");
    QCOMPARE(window.errorTexts(), QStringList());
    const QByteArrayList listed =
        headEntries(c.home) + QByteArrayList{"new?line", "both??ends", "in?side"};
    QCOMPARE(window.primaryEntries(), listed);
    // The list file holds the "?" forms too, so each entry stays on one line of the file.
    QCOMPARE(readBytes(folder + QStringLiteral("/dir.log")), listFileBytes(listed));

    // A folder followed by a pattern lists only the files matching it.
    window.dialogs.answerPrompt(folder + QStringLiteral("/*.txt"));
    window.trigger("Any1");
    QCOMPARE(window.errorTexts(), QStringList());
    QCOMPARE(window.primaryEntries(), (QByteArrayList{"file?name.txt", "plain.txt"}));
}

void TestListings::lettersOfTheStartFolderCount_data()
{
    QTest::addColumn<bool>("otherFolderExists");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("another folder") << true << QStringList();
    QTest::newRow("missing folder") << false << QStringList{"File not found."};
}

void TestListings::lettersOfTheStartFolderCount()
{
    QFETCH(bool, otherFolderExists);
    QFETCH(QStringList, errors);
    DriveC c;
    QDir(c.work).mkpath(QStringLiteral("lower"));
    // The start folder "work" in capitals is another folder, or none.
    const QString upper = QFileInfo(c.work).path() + QStringLiteral("/WORK");
    if (otherFolderExists)
        QDir(upper).mkpath(QStringLiteral("UPPER"));
    Window window;
    window.fillFields();

    window.dialogs.answerPrompt(upper);
    window.trigger("ChooseaDirectory1");

    QCOMPARE(window.errorTexts(), errors);
    if (otherFolderExists) {
        // The capitalised folder is listed as a folder in its own right, with its own subfolder.
        QCOMPARE(window.primaryEntries(), headEntries(upper) + QByteArrayList{"UPPER"});
        QCOMPARE(currentDirectory(), canonical(upper));
    } else {
        QCOMPARE(window.primaryEntries(), QByteArrayList());
        QCOMPARE(currentDirectory(), c.work);
        // When it is missing, nothing moves and no dir.log is written in the startup folder.
        QVERIFY(!QFileInfo::exists(c.work + QStringLiteral("/dir.log")));
    }
}

void TestListings::ownDirectoryAsTypedChangesNothing()
{
    DriveC c;
    Window window;
    window.dialogs.answerPrompt(QStringLiteral("c:\\windows"));
    window.trigger("ChooseaDirectory1");
    window.trigger("Root1"); // the file lister moves the working directory to drive C
    QCOMPARE(currentDirectory(), c.home);
    // Added after the windows listing, so a fresh reading would show "new".
    QDir(c.home).mkpath(QStringLiteral("windows/new"));

    // The lister's directory, typed as it is: nothing is listed again, nothing moves, and the
    // old listing is written where the working directory is.
    window.dialogs.answerPrompt(c.at("windows"));
    window.trigger("ChooseaDirectory1");
    QCOMPARE(currentDirectory(), c.home);
    const QByteArrayList old = headEntries(c.at("windows")) + QByteArrayList{"sub"};
    QCOMPARE(window.primaryEntries(), old);
    QCOMPARE(readBytes(c.at("dir.log")), listFileBytes(old));

    // Written another way, it is listed again.
    window.dialogs.answerPrompt(QStringLiteral("c:\\windows"));
    window.trigger("ChooseaDirectory1");
    // The old listing without its last entry "sub", followed by "new" and "sub" in sorted order.
    QCOMPARE(window.primaryEntries(), old.mid(0, old.size() - 1) + (QByteArrayList{"new", "sub"}));
    QCOMPARE(currentDirectory(), c.at("windows"));
}

void TestListings::listFileThatCannotBeCreated()
{
    DriveC c;
    // A folder named dir.log stands where the list file should go, so creating the file fails.
    QDir(c.home).mkpath(QStringLiteral("gamma/dir.log"));
    Window window;
    window.fillFields();
    window.dialogs.answerPrompt(QStringLiteral("c:\\gamma"));
    window.trigger("ChooseaDirectory1");

    // The message carries the full path and the system's text for EISDIR, with a full stop after
    // each.
    QCOMPARE(window.errorTexts(),
             QStringList{QStringLiteral("Cannot create file \"%1\". %2.")
                             .arg(c.at("gamma/dir.log"), QString::fromUtf8(strerror(EISDIR)))});
    // The listing was made: the working directory and the lister have moved for good.
    QCOMPARE(currentDirectory(), c.at("gamma"));
    QCOMPARE(window.form().DirectoryListBox1.directory(), QFile::encodeName(c.at("gamma")));
    // The box is emptied even though the folder was read.
    QCOMPARE(window.primaryEntries(), QByteArrayList());
    QVERIFY(QFileInfo(c.at("gamma/dir.log")).isDir());
}

void TestListings::rootFilesKeepsFieldsAndListsHiddenFiles()
{
    DriveC c;
    Window window;
    window.fillFields();
    // A typed text that differs from every item, to show that Root1 keeps it.
    window.primary().setText("typed word");

    window.trigger("Root1");

    QCOMPARE(window.errorTexts(), QStringList());
    // ".profile" is listed, and it sorts first; the other names follow without regard to case.
    const QByteArrayList expected{".profile", "notes.txt", "README", "run.exe", "Zeta.TXT"};
    QCOMPARE(window.primaryEntries(), expected);
    QCOMPARE(window.primary().text(), "typed word");
    // The text is kept while the selection index is -1.
    QCOMPARE(window.primary().itemIndex(), -1);
    QCOMPARE(window.secondary().text(), "typed meaning");
    QCOMPARE(window.entries(window.secondary()), QByteArrayList{"meaning"});
    QCOMPARE(readBytes(c.at("files.log")), listFileBytes(expected));
    QCOMPARE(currentDirectory(), c.home);

    // A folder holding only folders gives an empty file and an empty list.
    window.dialogs.answerPrompt(QStringLiteral("c:\\program files"));
    window.trigger("Any1");
    QCOMPARE(window.primaryEntries(), QByteArrayList());
    QCOMPARE(readBytes(c.at("program files/files.log")), QByteArray());
}

void TestListings::patternPersistsAcrossFileCommands()
{
    DriveC c;
    Window window;
    // A folder followed by a pattern: the pattern becomes the file lister's mask.
    window.dialogs.answerPrompt(QStringLiteral("c:\\windows\\*.exe"));
    window.trigger("Any1");
    QCOMPARE(window.primaryEntries(), (QByteArrayList{"a.exe", "B.EXE"}));
    QCOMPARE(window.form().FileListBox1.mask(), QStringLiteral("*.exe"));

    // Removed so that the comparison below proves Windows1 wrote the file again.
    QFile::remove(c.at("windows/files.log"));
    window.trigger("Windows1");
    QCOMPARE(window.primaryEntries(), (QByteArrayList{"a.exe", "B.EXE"}));
    QCOMPARE(readBytes(c.at("windows/files.log")), listFileBytes({"a.exe", "B.EXE"}));

    window.trigger("Root1");
    // The mask "*.exe" still applies at the root, where only run.exe matches.
    QCOMPARE(window.primaryEntries(), QByteArrayList{"run.exe"});
    QCOMPARE(currentDirectory(), c.home);
}

void TestListings::severalPatternsAndDoubleMatches()
{
    DriveC c;
    Window window;
    // ";" separates patterns, and each one matches regardless of case.
    window.dialogs.answerPrompt(QStringLiteral("c:\\windows\\*.exe;*.DLL"));
    window.trigger("Any1");
    QCOMPARE(window.primaryEntries(), (QByteArrayList{"a.exe", "B.EXE", "c.dll"}));

    window.dialogs.answerPrompt(QStringLiteral("c:\\windows\\a*;*.exe"));
    window.trigger("Any1");
    // "a.exe" matches both "a*" and "*.exe" and is listed once for each.
    QCOMPARE(window.primaryEntries(), (QByteArrayList{"a.exe", "a.exe", "B.EXE"}));
}

void TestListings::fileNameSelectsOrBecomesThePattern()
{
    DriveC c;
    Window window;
    window.dialogs.answerPrompt(QStringLiteral("c:\\windows\\c.dll"));
    window.trigger("Any1");
    // A file that matches the current mask "*.*" is selected, at index 2, and the mask stays
    // unchanged.
    QCOMPARE(window.primaryEntries(), (QByteArrayList{"a.exe", "B.EXE", "c.dll"}));
    QCOMPARE(window.form().FileListBox1.itemIndex(), 2);
    QCOMPARE(window.form().FileListBox1.mask(), QStringLiteral("*.*"));
    // Selecting in the file lister does not select an item in the primary box.
    QCOMPARE(window.primary().itemIndex(), -1);

    // A file the pattern leaves out becomes the pattern, and stays it.
    window.dialogs.answerPrompt(QStringLiteral("c:\\windows\\*.exe"));
    window.trigger("Any1");
    // c.dll is outside the "*.exe" mask, so its name becomes the mask.
    window.dialogs.answerPrompt(QStringLiteral("c:\\windows\\c.dll"));
    window.trigger("Any1");
    QCOMPARE(window.primaryEntries(), QByteArrayList{"c.dll"});
    QCOMPARE(window.form().FileListBox1.mask(), QStringLiteral("c.dll"));
    QCOMPARE(window.form().FileListBox1.itemIndex(), 0);

    // The root has no c.dll, so the list is empty and nothing is selected.
    window.trigger("Root1");
    QCOMPARE(window.primaryEntries(), QByteArrayList());
    QCOMPARE(window.form().FileListBox1.itemIndex(), -1);
}

void TestListings::firstFileListingGoesBackToStartupFolder()
{
    DriveC c;
    Window window;
    // The directory listing moves the working directory to home.
    window.trigger("DirectoryList1");
    QCOMPARE(currentDirectory(), c.home);

    window.dialogs.cancelPrompt();
    // Cancelling the first file request lists the startup folder and moves the working directory
    // back there.
    window.trigger("Any1");
    QCOMPARE(window.errorTexts(), QStringList());
    QCOMPARE(currentDirectory(), c.work);
    QCOMPARE(window.primaryEntries(), QByteArrayList{"started-here.txt"});
    QCOMPARE(readBytes(c.work + QStringLiteral("/files.log")), listFileBytes({"started-here.txt"}));
}

void TestListings::unchangedFileListerWritesWhereTheDirectoryListingWent()
{
    DriveC c;
    Window window;
    window.trigger("Root1");
    QCOMPARE(currentDirectory(), c.home);
    window.dialogs.answerPrompt(QStringLiteral("c:\\gamma"));
    window.trigger("ChooseaDirectory1");
    // Made after Root1 first read home, so it shows whether home is read again.
    makeFile(c.at("later.txt"));

    window.trigger("Root1");
    // The working directory stays where the directory listing left it, and the earlier reading of
    // home is written there without reading home again, so later.txt is absent.
    QCOMPARE(currentDirectory(), c.at("gamma"));
    const QByteArrayList old{".profile", "notes.txt", "README", "run.exe", "Zeta.TXT"};
    QCOMPARE(window.primaryEntries(), old);
    QCOMPARE(readBytes(c.at("gamma/files.log")), listFileBytes(old));
}

void TestListings::fileListingFailureAfterFirstReading()
{
    DriveC c;
    Window window;
    // The working directory is moved away from the startup folder before any file listing.
    window.trigger("DirectoryList1");
    QCOMPARE(currentDirectory(), c.home);

    window.dialogs.answerPrompt(QStringLiteral("c:\\nowhere\\*.txt"));
    window.trigger("Any1");
    // The request fails, but the lister's first reading of work with mask "*.*" had already been
    // done.
    QCOMPARE(window.errorTexts(), QStringList{QStringLiteral("File not found.")});
    // The first reading was made before the request failed.
    QCOMPARE(currentDirectory(), c.work);
    QCOMPARE(window.form().FileListBox1.directory(), QFile::encodeName(c.work));
    QCOMPARE(window.form().FileListBox1.mask(), QStringLiteral("*.*"));
    // No files.log is written for the failed request.
    QVERIFY(!QFileInfo::exists(c.work + QStringLiteral("/files.log")));
}

void TestListings::tooManyOpenFilesLeavesTheListersAsTheyWere()
{
    DriveC c;
    // The listers are built directly, without a window, both starting at work.
    TDirectoryListBox folders(QFile::encodeName(c.work));
    TFileListBox files(QFile::encodeName(c.work));
    // An empty request makes the file lister's first reading, so "before" is its directory after
    // that reading.
    files.applyRequest(QString());
    const QByteArray before = files.directory();

    QString folderFailure, fileFailure;
    {
        const AllFilesOpen allOpen;
        try {
            // Each lister reports running out of descriptors by throwing EInOutError, caught here
            // so that both attempts are made.
            folders.setDirectory(QStringLiteral("c:\\gamma"));
        } catch (const EInOutError& error) {
            folderFailure = error.message();
        }
        try {
            files.applyRequest(QStringLiteral("c:\\windows"));
        } catch (const EInOutError& error) {
            fileFailure = error.message();
        }
    }

    QCOMPARE(folderFailure, QStringLiteral("Too many open files"));
    QCOMPARE(fileFailure, QStringLiteral("Too many open files"));
    // After both failures the working directory is unchanged and neither lister has moved.
    QCOMPARE(currentDirectory(), c.work);
    QCOMPARE(folders.directory(), QFile::encodeName(c.work));
    QCOMPARE(files.directory(), before);
}

void TestListings::foldersDifferingInCaseAreTwoFolders()
{
    DriveC c;
    // Mix and mix are two folders on a case-sensitive file system.
    makeFile(c.at("Mix/upper.txt"));
    makeFile(c.at("mix/lower.txt"));
    Window window;
    window.dialogs.answerPrompt(QStringLiteral("c:\\Mix\\upper.txt"));
    window.trigger("Any1");
    // A file path lists the folder with that exact spelling, so only upper.txt appears.
    QCOMPARE(window.primaryEntries(), QByteArrayList{"upper.txt"});

    window.dialogs.answerPrompt(QStringLiteral("c:\\mix"));
    window.trigger("Any1");
    QCOMPARE(window.primaryEntries(), QByteArrayList{"lower.txt"});
    QCOMPARE(currentDirectory(), c.at("mix"));

    // With a file selected, its name in a folder spelt in other letters is another file.
    makeFile(c.at("MIX/lower.txt"));
    makeFile(c.at("MIX/other.txt"));
    window.dialogs.answerPrompt(QStringLiteral("c:\\mix\\lower.txt"));
    window.trigger("Any1");
    window.dialogs.answerPrompt(QStringLiteral("c:\\MIX\\lower.txt"));
    // The same file name under MIX is treated as a different file: both of MIX's files are listed,
    // and the working directory moves to MIX.
    window.trigger("Any1");
    QCOMPARE(window.primaryEntries(), (QByteArrayList{"lower.txt", "other.txt"}));
    QCOMPARE(currentDirectory(), c.at("MIX"));
}

void TestListings::rawNameBytesReachTheListFile()
{
    DriveC c;
    // This name is not valid UTF-8.
    const QByteArray latin1Name("caf\xe9.txt");
    const QByteArray utf8Name("\xc3\xa9t\xc3\xa9.txt");
    QDir(c.home).mkpath(QStringLiteral("raw"));
    // Made and removed by bytes: a name that is not UTF-8 has no QString spelling, so the
    // workspace could not remove it.
    const QByteArray raw = QFile::encodeName(c.at("raw")) + '/';
    // Only the name that is not UTF-8 is unlinked here; the other one is left in the workspace.
    const auto removeRaw = qScopeGuard([&] { ::unlink((raw + latin1Name).constData()); });
    for (const QByteArray& name : {latin1Name, utf8Name}) {
        // creat makes each name from its exact bytes, with mode 0644.
        const int fd = ::creat((raw + name).constData(), 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    Window window;
    // "*.TXT" matches the lowercase ".txt" of both names.
    window.dialogs.answerPrompt(QStringLiteral("c:\\raw\\*.TXT"));
    window.trigger("Any1");
    QCOMPARE(window.errorTexts(), QStringList());
    // Both names reach the box and the list file as their original bytes.
    QCOMPARE(window.primaryEntries(), (QByteArrayList{latin1Name, utf8Name}));
    QCOMPARE(readBytes(c.at("raw/files.log")), listFileBytes({latin1Name, utf8Name}));
}

// QTEST_MAIN supplies main, creating the application object and running the slots; the moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestListings)
#include "tst_listings.moc"
