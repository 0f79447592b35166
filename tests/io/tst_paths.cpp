// SPDX-License-Identifier: GPL-3.0-or-later
#include "io/Exceptions.h"
#include "io/IOErrors.h"
#include "io/IoTexts.h"
#include "io/WindowsPath.h"
#include "support/TestWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>

// Windows paths as the host sees them, and the Windows wording of the errors met on the way.
class TestPaths : public QObject {
    Q_OBJECT
private slots:
    void texts();
    void windowsPaths_data();
    void windowsPaths();
    void driveCFallsBackToHome();
    void ioErrorMessages_data();
    void ioErrorMessages();
};

void TestPaths::texts()
{
    // Both message tests build their expected text from these strings, so any change to their
    // wording here must match the message tests' expected strings. ioErrorNumber keeps a "%1"
    // slot, which the caller fills with the errno value.
    QCOMPARE(ioTexts::fileNotFound, "File not found");
    QCOMPARE(ioTexts::invalidFilename, "Invalid filename");
    QCOMPARE(ioTexts::tooManyOpenFiles, "Too many open files");
    QCOMPARE(ioTexts::fileAccessDenied, "File access denied");
    QCOMPARE(ioTexts::ioErrorNumber, "I/O error %1");
}

void TestPaths::windowsPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host"); // "C" stands for drive C's folder; "-" for nothing
    QTest::addColumn<QString>("last");

    // The drive root, with either slash and either case of drive letter, maps to drive C's folder
    // itself, and its last component is empty.
    QTest::newRow("root") << "c:\\"
                          << "C"
                          << "";
    QTest::newRow("upper-case drive, slash") << "C:/"
                                             << "C"
                                             << "";
    // A drive letter with no separator still means the drive's root, not a current folder on that
    // drive.
    QTest::newRow("drive alone") << "c:"
                                 << "C"
                                 << "";
    QTest::newRow("folder with blank") << "c:\\program files"
                                       << "C/program files"
                                       << "program files";
    // A trailing backslash is dropped from the host path, but it leaves the last component empty,
    // so lastComponent reads the Windows text as written.
    QTest::newRow("trailing backslash") << "c:\\windows\\"
                                        << "C/windows"
                                        << "";
    QTest::newRow("pattern") << "c:\\windows\\*.exe"
                             << "C/windows/*.exe"
                             << "*.exe";
    // A drive-relative name is placed directly under drive C's folder.
    QTest::newRow("relative to drive") << "c:notes.txt"
                                       << "C/notes.txt"
                                       << "notes.txt";
    // Dots are resolved within the drive. Trace: "a" is entered, the first ".." goes back to the
    // root, the second ".." stays at the root, "." is skipped, "b" is entered, the empty piece
    // between the doubled backslashes is dropped, and "c" is entered, giving C/b/c.
    QTest::newRow("dots stay on the drive") << "c:\\a\\..\\..\\.\\b\\\\c"
                                            << "C/b/c"
                                            << "c";
    // Only drive C has a host folder, so another drive yields no host path at all. Its last
    // component is still found from the Windows text.
    QTest::newRow("other drive") << "d:\\data"
                                 << "-"
                                 << "data";
    // A path that does not start with a drive letter keeps its colon, because the colon is only a
    // drive mark in the second position.
    QTest::newRow("host absolute") << "/tmp/a:b"
                                   << "/tmp/a:b"
                                   << "a:b";
    // Host-relative paths only get their backslashes turned into slashes. Their ".." stays, unlike
    // on drive C.
    QTest::newRow("host relative, backslash") << "sub\\..\\x"
                                              << "sub/../x"
                                              << "x";
    // An empty path gives an empty host path rather than none, because the host column is "" and
    // not "-".
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestPaths::windowsPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, host);
    QFETCH(QString, last);
    TestWorkspace workspace;
    // Drive C is expected to be the workspace's "home" folder in cleaned form. Checking it first
    // means the "C" rows are compared against a known folder.
    const QString driveC = QDir::cleanPath(workspace.filePath(QStringLiteral("home")));
    QCOMPARE(QFile::decodeName(windowsPath::driveC()), driveC);

    const std::optional<QByteArray> translated = windowsPath::toHost(path);
    if (host == u"-") {
        QVERIFY(!translated);
    } else {
        QVERIFY(translated);
        QString expected = host;
        // Only a leading 'C' is replaced: "C/program files" becomes driveC + "/program files".
        // Host paths start with '/' or a name and are left untouched.
        if (expected.startsWith(u'C'))
            expected.replace(0, 1, driveC);
        QCOMPARE(QFile::decodeName(*translated), expected);
    }
    // lastComponent is checked on every row, even where toHost gives nothing, so it works on the
    // Windows path itself.
    QCOMPARE(windowsPath::lastComponent(path).toString(), last);
}

void TestPaths::driveCFallsBackToHome()
{
    TestWorkspace workspace;
    // With the variable unset, drive C falls back to the workspace's "home" folder.
    qunsetenv("LEXMORIX_DRIVE_C");
    QCOMPARE(QFile::decodeName(windowsPath::driveC()),
             QDir::cleanPath(workspace.filePath(QStringLiteral("home"))));
    // Once the variable is set, toHost is expected to use it straight away for the next
    // translation.
    qputenv("LEXMORIX_DRIVE_C", QFile::encodeName(workspace.filePath(QStringLiteral("work"))));
    QCOMPARE(QFile::decodeName(*windowsPath::toHost(u"c:\\x")),
             QDir::cleanPath(workspace.filePath(QStringLiteral("work/x"))));
}

void TestPaths::ioErrorMessages_data()
{
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("path"); // inside the workspace, where "work" exists
    QTest::addColumn<QString>("message");

    // ENOENT is split by what exists. When the parent folder exists, only the last name is
    // missing, which gives "File not found". A trailing slash does not change which folder is
    // looked at.
    QTest::newRow("missing last folder") << ENOENT << "work/missing"
                                         << "File not found";
    QTest::newRow("missing last folder, trailing slash") << ENOENT << "work/missing/"
                                                         << "File not found";
    // When the parent folder is missing too, the same ENOENT gives "Invalid filename".
    QTest::newRow("missing parent") << ENOENT << "nowhere/missing"
                                    << "Invalid filename";
    // A component that is not a folder also gives "Invalid filename".
    QTest::newRow("not a folder") << ENOTDIR << "work/file/x"
                                  << "Invalid filename";
    // The per-process and system-wide limits share one text, as do EACCES and EPERM below.
    QTest::newRow("process out of files") << EMFILE << "work"
                                          << "Too many open files";
    QTest::newRow("system out of files") << ENFILE << "work"
                                         << "Too many open files";
    QTest::newRow("no access") << EACCES << "work"
                               << "File access denied";
    QTest::newRow("not permitted") << EPERM << "work"
                                   << "File access denied";
    // errno 5 is EIO: only the errno is said, never taken for a Windows code.
    QTest::newRow("input/output error") << EIO << "work"
                                        << "I/O error 5";
    // ELOOP's value differs between platforms, so the expected text is built from the same
    // template the code uses.
    QTest::newRow("link loop") << ELOOP << "work" << QStringLiteral("I/O error %1").arg(ELOOP);
}

void TestPaths::ioErrorMessages()
{
    QFETCH(int, errorNumber);
    QFETCH(QString, path);
    QFETCH(QString, message);
    TestWorkspace workspace;
    const EInOutError error =
        ioErrors::inOutError(errorNumber, QFile::encodeName(workspace.filePath(path)));
    QCOMPARE(error.message(), message);
}

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
