// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreFile.h"
#include "app/Lexmora.h"
#include "fields/FieldEdit.h"
#include "fields/TComboBox.h"
#include "io/TextCodec.h"
#include "lists/storage/ListModel.h"
#include "registry/KeyStore.h"
#include "registry/RememberedPair.h"
#include "registry/TRegistry.h"
#include "support/FormControls.h"
#include "support/TestWorkspace.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Returns one UTF-8 codec built on the first call; being a function-local static it lives until
// the program ends, so every registry or store built from it in any test can keep referring to it.
const TextCodec& utf8()
{
    static const TextCodec codec(TextCodec::Kind::Utf8);
    return codec;
}

// Every prefix of a chain of `levels` one-letter levels below `base` ("L\k", "L\k\k", ...).
QByteArrayList chain(const QByteArray& base, int levels)
{
    QByteArrayList keys;
    QByteArray path = base;
    for (int i = 0; i < levels; ++i) {
        path += path.isEmpty() ? "k" : "\\k";
        keys << path;
    }
    return keys;
}

// Joins `count` one-letter levels with backslashes. For example, levels(3) is "k\k\k" and
// levels(0) is empty; these texts feed the depth-limit rows and the killed-writer chains.
QByteArray levels(int count)
{
    QByteArrayList parts;
    for (int i = 0; i < count; ++i)
        parts << "k";
    return parts.join('\\');
}

// Takes the list by value and sorts it in byte order, so the caller's list stays unchanged and
// expected keys can be listed in any order before they are compared with storeFile::keys().
QByteArrayList sorted(QByteArrayList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The message a refused key gives, as the error report shows it.
QString refusal(const QByteArray& text)
{
    // The text is decoded through the same UTF-8 codec the registry uses. This message has no
    // trailing period, unlike the window's error dialog, which the command tests expect as "Failed
    // to create key p.".
    return QStringLiteral("Failed to create key ") + utf8().decode(text);
}

// Uses lstat, so a link reports its own mode and not its target's. The result is masked to the
// permission bits (at most 07777); mode_t(-1) on failure therefore never equals any expected mode.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    return info.st_mode & 07777;
}

// Counts the paint events a widget gets while it lives.
class PaintCounter : public QObject {
public:
    // Installs itself as the widget's event filter. Qt drops the filter when this object is
    // destroyed, so a stack instance counts only for its own scope.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    // Read by the test after the command ends; only paint events raise it.
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets every event, paints included, still reach the widget, so counting
        // does not change what is drawn.
        return false;
    }
};

// Another program in the middle of a write: it holds the store's write lock until it goes, or
// until `releaseAfterMs` when that is given.
class LockHolder {
public:
    // Opens a separate SQLite connection to the store and runs BEGIN IMMEDIATE, which takes the
    // write lock at once. Other writers then find the store busy, while readers of the WAL store
    // can still read. With a delay given, a thread commits after that many milliseconds, so the
    // lock goes away while the test's thread is still inside a command.
    explicit LockHolder(std::optional<int> releaseAfterMs = std::nullopt)
    {
        sqlite3_open(QFile::encodeName(storeFile::path()).constData(), &m_db);
        QCOMPARE(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        if (releaseAfterMs)
            m_release = std::thread([this, ms = *releaseAfterMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
            });
    }
    ~LockHolder()
    {
        // The release thread is joined first, so its COMMIT always runs before the destructor's
        // own. When the thread has already committed, the second COMMIT finds no open transaction,
        // and its result is ignored.
        if (m_release.joinable())
            m_release.join();
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    LockHolder(LockHolder&&) = delete;
    LockHolder& operator=(LockHolder&&) = delete;

private:
    // This connection holds the lock. It is closed only in the destructor.
    sqlite3* m_db = nullptr;
    // This thread is only joinable when a release delay was given.
    std::thread m_release;
};

} // namespace

// Tests the store through KeyStore and TRegistry directly, with no window shown.
class TestKeyStore : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test function. Each test gets a fresh workspace, and the
    // process-wide remembered pair is cleared so that a pair written by one test cannot show up in
    // the next.
    void init()
    {
        m_workspace.emplace();
        RememberedPair::process() = {};
    }
    // Destroying the workspace after each test leaves nothing from one test for the next.
    void cleanup() { m_workspace.reset(); }

    // The store: where it lives, how it is kept, and that any SQLite tool reads it.
    void storeIsOneSharedFile()
    {
        // This is the expected default path when XDG_DATA_HOME points at the workspace's data
        // folder.
        QCOMPARE(KeyStore::defaultPath(), m_workspace->path() + "/data/lexmorix/registry.sqlite");
        // A relative XDG_DATA_HOME would put the store in the working directory: it is ignored.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", "data");
        const QString fromRelative = KeyStore::defaultPath();
        qputenv("XDG_DATA_HOME", dataHome);
        // A relative value falls back to HOME's .local/share.
        QCOMPARE(fromRelative, m_workspace->path() + "/home/.local/share/lexmorix/registry.sqlite");
        // Computing the path creates nothing; the file appears only once a key is opened with
        // creation allowed.
        QVERIFY(!QFileInfo::exists(storeFile::path()));
        TRegistry registry(utf8());
        QVERIFY(registry.OpenKey("Lexmora", true));
        struct stat folder {};
        QCOMPARE(
            ::stat(QFile::encodeName(m_workspace->path() + "/data/lexmorix").constData(), &folder),
            0);
        // The folder is private to the user. Only the permission bits are compared.
        QCOMPARE(folder.st_mode & 0777, mode_t(0700));
        QCOMPARE(storeFile::query("PRAGMA journal_mode"), QByteArray("wal"));
        QCOMPARE(storeFile::query("PRAGMA integrity_check"), QByteArray("ok"));
        // The schema names no collation, since a tool lacking a custom collation could not use
        // such a table; letter case is handled by the code instead.
        QVERIFY(!storeFile::query("SELECT group_concat(sql) FROM sqlite_master")
                     .toUpper()
                     .contains("COLLATE"));
        QCOMPARE(storeFile::keys(), QByteArrayList({"Lexmora"}));
    }

    void namingRules_data()
    {
        // Each row gives a text passed to CreateKey below the opened "Lexmora", the keys it should
        // make, and whether it is refused.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("made"); // keys the text makes, beside "Lexmora"
        QTest::addColumn<bool>("refused");

        const QByteArray l255(255, 'n');
        // é takes two bytes in UTF-8, so this level is 510 bytes long. The rows with 255 and 256
        // of these characters show that the length limit counts characters through the codec, not
        // bytes.
        const QByteArray e255 = QString(255, QChar(0xE9)).toUtf8(); // 510 bytes, 255 characters
        QTest::newRow("plain") << QByteArray("word") << QByteArrayList{"Lexmora\\word"} << false;
        // Every missing level along the path is made, not only the last one.
        QTest::newRow("levels") << QByteArray("a\\b")
                                << QByteArrayList{"Lexmora\\a", "Lexmora\\a\\b"} << false;
        // A leading backslash starts at the hive root instead of the opened key.
        QTest::newRow("from the root")
            << QByteArray("\\Software\\x") << QByteArrayList{"Software", "Software\\x"} << false;
        // Empty text and a lone backslash make nothing but are not refused.
        QTest::newRow("empty text") << QByteArray() << QByteArrayList{} << false;
        QTest::newRow("single backslash") << QByteArray("\\") << QByteArrayList{} << false;
        QTest::newRow("trailing backslash")
            << QByteArray("a\\") << QByteArrayList{"Lexmora\\a"} << false;
        // Two leading backslashes form an empty first level, which is refused.
        QTest::newRow("two leading backslashes") << QByteArray("\\\\x") << QByteArrayList{} << true;
        QTest::newRow("dot dot") << QByteArray("..") << QByteArrayList{"Lexmora\\.."} << false;
        QTest::newRow("blanks kept")
            << QByteArray(" a ") << QByteArrayList{"Lexmora\\ a "} << false;
        // Nothing is made, not even "a": the whole text is checked before any level is created.
        QTest::newRow("empty level") << QByteArray("a\\\\b") << QByteArrayList{} << true;
        QTest::newRow("two trailing backslashes")
            << QByteArray("a\\\\") << QByteArrayList{} << true;
        // A level of 255 one-byte characters is accepted; 256 is refused.
        QTest::newRow("level of 255") << l255 << QByteArrayList{"Lexmora\\" + l255} << false;
        QTest::newRow("level of 256") << l255 + 'n' << QByteArrayList{} << true;
        QTest::newRow("255 two-byte characters")
            << e255 << QByteArrayList{"Lexmora\\" + e255} << false;
        QTest::newRow("256 two-byte characters")
            << e255 + QString(QChar(0xE9)).toUtf8() << QByteArrayList{} << true;
        // The program's key is the first level below the hive.
        QTest::newRow("512 levels from the root") << "\\" + levels(512) << chain("", 512) << false;
        // 512 levels counted from the hive is the limit.
        QTest::newRow("513 levels from the root") << "\\" + levels(513) << QByteArrayList{} << true;
        // The same limit counted from the root: "Lexmora" is one level, so 511 below it makes 512
        // in all, and 512 below it makes 513, which is refused.
        QTest::newRow("511 levels below the program's key")
            << levels(511) << chain("Lexmora", 511) << false;
        QTest::newRow("512 levels below the program's key")
            << levels(512) << QByteArrayList{} << true;
    }
    void namingRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, made);
        QFETCH(bool, refused);

        TRegistry registry(utf8());
        // The key is opened with creation allowed, so relative texts land under "Lexmora".
        QVERIFY(registry.OpenKey("Lexmora", true));
        std::optional<QString> failure;
        try {
            registry.CreateKey(text);
        } catch (const ERegistryException& e) {
            failure = e.message();
        }
        // A refusal shows only as an ERegistryException; no other error path exists here.
        QCOMPARE(failure.has_value(), refused);
        if (refused)
            QCOMPARE(*failure, refusal(text));
        // Appending to `made` changes only the local copy taken from the test data.
        QCOMPARE(storeFile::keys(), sorted(made << "Lexmora"));
    }

    // Names are the same key whatever their letter case, through the codec and not only for
    // ASCII; the first creation keeps its case.
    void lettersCaseIsIgnoredAndKept_data()
    {
        QTest::addColumn<QByteArrayList>("texts");
        QTest::addColumn<QByteArrayList>("keys");
        QTest::addColumn<bool>("windows1250");

        // "APPLE\Pie" finds the existing "Apple" and makes "Pie" below it. "apple\PIE" then finds
        // both, so the stored names keep the case of their first creation.
        QTest::newRow("ascii") << QByteArrayList{"Apple", "APPLE\\Pie", "apple\\PIE"}
                               << QByteArrayList{"Lexmora\\Apple", "Lexmora\\Apple\\Pie"} << false;
        // The two texts fold alike through the UTF-8 codec, so one key is made, named as the first
        // text.
        QTest::newRow("accented") << QByteArrayList{"\xc3\x89t\xc3\xa9", "\xc3\xa9T\xc3\x89"}
                                  << QByteArrayList{"Lexmora\\\xc3\x89t\xc3\xa9"} << false;
        // Bytes that do not decode as UTF-8 are not folded together; each one makes its own key.
        QTest::newRow("bytes that are no UTF-8 stay apart")
            << QByteArrayList{"\xff", "\xfe", "\xc3"}
            << QByteArrayList{"Lexmora\\\xc3", "Lexmora\\\xfe", "Lexmora\\\xff"} << false;
        // Folding goes through the registry's codec, here Windows-1250: the first two texts fold
        // alike, while the third stays its own key.
        QTest::newRow("windows-1250")
            << QByteArrayList{"\x8a\xe8", "\x9a\xc8", "\xb5"}
            << QByteArrayList{"Lexmora\\\x8a\xe8", "Lexmora\\\xb5"} << true;
        // The program's key, reached from the root in capitals, is found as the existing
        // "Lexmora".
        QTest::newRow("the program's key")
            << QByteArrayList{"\\LEXMORA\\x"} << QByteArrayList{"Lexmora\\x"} << false;
        // Each UTF-16 unit is upper-cased on its own, by its simple mapping.
        const auto utf8Of = [](std::initializer_list<char16_t> units) {
            return QString(reinterpret_cast<const QChar*>(units.begin()), qsizetype(units.size()))
                .toUtf8();
        };
        // These stay apart because each unit is upper-cased alone by its simple mapping: the
        // combining dot is not merged with the i, so the two texts never match.
        const QByteArray dottedI = utf8Of({0x130}), iDot = utf8Of({u'i', 0x307});
        QTest::newRow("dotted capital I and i with a dot stay apart")
            << QByteArrayList{dottedI, iDot}
            << QByteArrayList{"Lexmora\\" + dottedI, "Lexmora\\" + iDot} << false;
        // The Kelvin sign's simple upper case is itself, while "k" and "K" meet. The result is two
        // keys, the second named "k" after its first creation.
        const QByteArray kelvin = utf8Of({0x212A});
        QTest::newRow("Kelvin sign and k stay apart")
            << QByteArrayList{kelvin, "k", "K"}
            << QByteArrayList{"Lexmora\\" + kelvin, "Lexmora\\k"} << false;
        // Neither sharp s has a simple mapping onto the other, so the two stay separate keys.
        const QByteArray capitalSharpS = utf8Of({0x1E9E}), sharpS = utf8Of({0xDF});
        QTest::newRow("capital and small sharp s stay apart")
            << QByteArrayList{capitalSharpS, sharpS}
            << QByteArrayList{"Lexmora\\" + capitalSharpS, "Lexmora\\" + sharpS} << false;
        // Final sigma, capital sigma and small sigma all upper-case to capital sigma. They
        // therefore become one key, named by the final sigma that was created first.
        const QByteArray sigma = utf8Of({0x3A3}), finalSigma = utf8Of({0x3C2});
        QTest::newRow("final sigma is sigma") << QByteArrayList{finalSigma, sigma, utf8Of({0x3C3})}
                                              << QByteArrayList{"Lexmora\\" + finalSigma} << false;
        // Each surrogate unit upper-cases to itself, so this capital letter and its small form,
        // which need a full code point to map, stay apart.
        const QByteArray deseret = utf8Of({0xD801, 0xDC00}),
                         smallDeseret = utf8Of({0xD801, 0xDC28});
        QTest::newRow("a surrogate pair keeps its case")
            << QByteArrayList{deseret, smallDeseret}
            << QByteArrayList{"Lexmora\\" + deseret, "Lexmora\\" + smallDeseret} << false;
    }
    void lettersCaseIsIgnoredAndKept()
    {
        QFETCH(QByteArrayList, texts);
        QFETCH(QByteArrayList, keys);
        QFETCH(bool, windows1250);

        // The codec is declared before the registry, so it is destroyed after it.
        const TextCodec cp1250(TextCodec::Kind::Windows1250);
        TRegistry registry(windows1250 ? cp1250 : utf8());
        QVERIFY(registry.OpenKey("Lexmora", true));
        for (const QByteArray& text : texts)
            registry.CreateKey(text);
        QCOMPARE(storeFile::keys(), sorted(keys << "Lexmora"));
    }

    // Whatever goes wrong with the file is a refusal in the registry's own words, and the
    // program's key that cannot be opened is no failure.
    void storeFailures_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("not a database") << QByteArray("file");
        QTest::newRow("a folder in the file's place") << QByteArray("folder");
        QTest::newRow("a file in the folder's place") << QByteArray("parent");
        QTest::newRow("a link in the file's place") << QByteArray("link");
        QTest::newRow("a FIFO in the file's place") << QByteArray("fifo");
        QTest::newRow("a folder of another user") << QByteArray("folder owner");
        QTest::newRow("a file of another user") << QByteArray("file owner");
    }
    void storeFailures()
    {
        QFETCH(QByteArray, damage);
        QDir data(m_workspace->path() + "/data");
        // This is the folder path as bytes, for chown in the "folder owner" row.
        const QByteArray folder = QFile::encodeName(data.filePath("lexmorix"));
        // Checked at the end: nothing may be written through the link to this target.
        const QString linkTarget = m_workspace->filePath("elsewhere.sqlite");
        // The two owner rows need a working store first, then hand either the folder or the file
        // to another user's id.
        if (damage.endsWith("owner")) {
            if (::geteuid() != 0)
                QSKIP("needs root to give a file to another user");
            TRegistry(utf8()).CreateKey("\\x");
            const QByteArray path =
                damage == "folder owner" ? folder : QFile::encodeName(storeFile::path());
            QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
        } else if (damage == "link") {
            // A symlink stands where the store file goes, pointing at a file that does not exist.
            data.mkpath("lexmorix");
            QVERIFY(QFile::link(linkTarget, storeFile::path()));
        } else if (damage == "fifo") {
            data.mkpath("lexmorix");
            QCOMPARE(::mkfifo(QFile::encodeName(storeFile::path()).constData(), 0600), 0);
        } else if (damage == "file") {
            // The 4096 bytes of 'x' carry no SQLite header.
            data.mkpath("lexmorix");
            QFile file(storeFile::path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else if (damage == "folder") {
            // A folder sits at the file's path.
            data.mkpath("lexmorix/registry.sqlite");
        } else {
            // This is the "parent" row: a plain file sits where the folder should be, so the
            // folder cannot be made.
            QFile file(data.filePath("lexmorix"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TRegistry registry(utf8());
        // Opening reports failure by returning false, not by throwing, and leaves no current key.
        QVERIFY(!registry.OpenKey("Lexmora", true));
        QVERIFY(!registry.hasCurrentKey());
        registry.CreateKey(""); // the base key needs no store
        try {
            // The "%1" must come through into the report exactly as typed.
            registry.CreateKey("\\a%1");
            QFAIL("no failure");
        } catch (const ERegistryException& e) {
            QCOMPARE(e.message(), refusal("\\a%1"));
        }
        QVERIFY(!QFileInfo::exists(linkTarget));
    }

    // The store and everything beside it are for the user alone, whatever the folder was.
    void storeIsPrivate()
    {
        QDir data(m_workspace->path() + "/data");
        data.mkpath("lexmorix");
        // The folder starts readable by others, so the check below shows the store tightening it.
        QCOMPARE(::chmod(QFile::encodeName(data.filePath("lexmorix")).constData(), 0755), 0);
        QCOMPARE(modeOf(data.filePath("lexmorix")), mode_t(0755));
        {
            // This scope closes the store before the file's mode is loosened below.
            KeyStore store(KeyStore::defaultPath(), utf8());
            store.createKey(KeyStore::kRoot, "Lexmora");
            QCOMPARE(modeOf(data.filePath("lexmorix")), mode_t(0700));
            // While the store is open in WAL mode, SQLite keeps "-wal" and "-shm" files beside it;
            // each must be 0600 like the store itself.
            for (const char* file : {"", "-wal", "-shm"})
                QCOMPARE(modeOf(storeFile::path() + file), mode_t(0600));
        }
        // A store left readable by others is tightened when next opened.
        QCOMPARE(::chmod(QFile::encodeName(storeFile::path()).constData(), 0644), 0);
        TRegistry registry(utf8());
        QVERIFY(registry.OpenKey("Lexmora", true));
        QCOMPARE(modeOf(storeFile::path()), mode_t(0600));
    }

    // The data folder comes from XDG_DATA_HOME only when it is absolute, else from HOME; with
    // neither, there is no store, and nothing is written anywhere else.
    void dataFolder_data()
    {
        QTest::addColumn<QByteArray>("dataHome");
        QTest::addColumn<QByteArray>("home");
        // The path is relative to the workspace; an empty string means no store can be placed.
        QTest::addColumn<QString>("store"); // below the workspace; empty: none
        QTest::newRow("absolute") << QByteArray("/data") << QByteArray("/home")
                                  << "/data/lexmorix/registry.sqlite";
        QTest::newRow("relative") << QByteArray("data") << QByteArray("/home")
                                  << "/home/.local/share/lexmorix/registry.sqlite";
        QTest::newRow("unset") << QByteArray() << QByteArray("/home")
                               << "/home/.local/share/lexmorix/registry.sqlite";
        // HOME is used only when it is absolute too, so with both relative there is no store.
        QTest::newRow("relative, and a relative home")
            << QByteArray("data") << QByteArray("home") << QString();
        QTest::newRow("unset, and no home") << QByteArray() << QByteArray() << QString();
    }
    void dataFolder()
    {
        QFETCH(QByteArray, dataHome);
        QFETCH(QByteArray, home);
        QFETCH(QString, store);
        // An empty value unsets the variable. A value starting with '/' is placed inside the
        // workspace so the test never writes outside it; any other value is kept relative.
        const auto setOrUnset = [this](const char* name, const QByteArray& value) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value.startsWith('/') ? QFile::encodeName(m_workspace->path()) + value
                                                    : value);
        };
        setOrUnset("XDG_DATA_HOME", dataHome);
        setOrUnset("HOME", home);
        WindowFixture window;
        window.showAndActivate();
        controls::ComboBox1(window.form())->setText("p");
        // Write then Read. When there is no store, only Write reports, which matches Read never
        // reporting.
        window.trigger("WriteDatasFromRegistryDatabase1");
        window.trigger("ReadDatasFromRegistryDatabase1");
        if (store.isEmpty()) {
            QCOMPARE(window.dialogs.errors.size(), 1);
            // Only Write reports, and the report names the primary text with a trailing period.
            QCOMPARE(window.dialogs.errors.first().text, QStringLiteral("Failed to create key p."));
        } else {
            QVERIFY(window.dialogs.errors.isEmpty());
            QCOMPARE(KeyStore::defaultPath(), m_workspace->path() + store);
            QCOMPARE(storeFile::keys(), QByteArrayList({"Lexmora", "Lexmora\\p"}));
        }
        // The working directory must stay empty, so no relative value was used as a place to
        // write.
        QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // Another SQLite tool may drop the table; the next open makes it again.
    void droppedTableIsMadeAgain()
    {
        // A temporary registry makes the store and a key "a", then closes.
        TRegistry(utf8()).CreateKey("\\a");
        // Dropping the table also loses "a". The next open only makes the table again, so only
        // keys written after that appear.
        QVERIFY(storeFile::exec("DROP TABLE keys"));
        TRegistry registry(utf8());
        QVERIFY(registry.OpenKey("Lexmora", true));
        registry.CreateKey("b");
        QCOMPARE(storeFile::keys(), QByteArrayList({"Lexmora", "Lexmora\\b"}));
    }

    // A store written when names were compared lowered is folded anew when opened. Where two of
    // its keys now fold alike, the first written is the one found by name, and the later one
    // stays in the file with its subkeys.
    void olderStoreIsRefolded()
    {
        // Hand-builds a store at user_version 1 whose folded column holds the old lowered names.
        // The keys with ids 2 and 3 fold alike under the new rule; the key with id 4 is a child of
        // id 3.
        QDir(m_workspace->path() + "/data").mkpath("lexmorix");
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(storeFile::path()).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE keys (id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
                              " depth INTEGER NOT NULL, name BLOB NOT NULL, folded BLOB NOT NULL,"
                              " UNIQUE (parent, folded));"
                              "INSERT INTO keys VALUES"
                              " (1, 0, 1, CAST('Lexmora' AS BLOB), CAST('lexmora' AS BLOB)),"
                              " (2, 1, 2, CAST('\xce\xa3' AS BLOB), CAST('\xcf\x83' AS BLOB)),"
                              " (3, 1, 2, CAST('\xcf\x82' AS BLOB), CAST('\xcf\x82' AS BLOB)),"
                              " (4, 3, 3, CAST('child' AS BLOB), CAST('child' AS BLOB)),"
                              " (5, 1, 2, CAST('Apple' AS BLOB), CAST('apple' AS BLOB));"
                              "PRAGMA user_version=1;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        TRegistry registry(utf8());
        // "LEXMORA" finds id 1 only because the folded values were rebuilt on open.
        QVERIFY(registry.OpenKey("LEXMORA", true));
        // "APPLE" finds id 5 and makes no new key.
        registry.CreateKey("APPLE");
        // The key that is found keeps the name stored with id 2, and "x" is made below it.
        registry.CreateKey("\xcf\x83\\x"); // small sigma leads to the first written
        // The version is raised to 2, so the next open does not refold again.
        QCOMPARE(storeFile::query("PRAGMA user_version"), QByteArray("2"));
        // Id 3 and its child stay in the file even though they now fold like id 2.
        QCOMPARE(storeFile::keys(),
                 QByteArrayList({"Lexmora", "Lexmora\\Apple", "Lexmora\\\xce\xa3",
                                 "Lexmora\\\xce\xa3\\x", "Lexmora\\\xcf\x82",
                                 "Lexmora\\\xcf\x82\\child"}));
        // The folded value is now upper case: "apple" has become "APPLE".
        QCOMPARE(storeFile::query("SELECT hex(folded) FROM keys WHERE id = 5"),
                 QByteArray("APPLE").toHex().toUpper());
    }

    // Two programs writing at the same moment both succeed: one waits for the other's write.
    void twoWritersAtOnce()
    {
        constexpr int kKeys = 200;
        std::atomic<int> failures = 0;
        // Each thread opens its own KeyStore on the same file. The leaf key is prefix + (i % 50) +
        // "\" + i, so each writer makes 50 parents and 200 leaves.
        auto writer = [&](const char* prefix) {
            try {
                KeyStore store(KeyStore::defaultPath(), utf8());
                const KeyStore::KeyId program = store.createKey(KeyStore::kRoot, "Lexmora");
                for (int i = 0; i < kKeys; ++i)
                    store.createKey(program, prefix + QByteArray::number(i % 50) + "\\" +
                                                 QByteArray::number(i));
            } catch (const KeyStore::Failure& e) {
                qWarning("%s", e.what());
                ++failures;
            }
        };
        std::thread first(writer, "w");
        std::thread second(writer, "W");
        first.join();
        second.join();
        QCOMPARE(failures.load(), 0);
        // The prefixes "w" and "W" fold alike, so both writers share the 50 parents and the 200
        // leaves. For example, "w0\0" and "W0\0" are one key. The total is 1 + 50 + 200 = 251.
        QCOMPARE(storeFile::query("SELECT count(*) FROM keys"), QByteArray::number(1 + 50 + kKeys));

        // A writer that finds the store locked waits instead of failing.
        QVERIFY(storeFile::exec("PRAGMA user_version")); // the file exists
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(storeFile::path()).constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE holds the write lock from here until the COMMIT below.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // `failure` is written only by the thread and read only after the join, so it needs no
        // atomic; `done` is read while the thread still runs.
        std::atomic<bool> done = false;
        std::optional<QString> failure;
        std::thread waiting([&] {
            TRegistry registry(utf8());
            try {
                registry.CreateKey("\\locked");
            } catch (const ERegistryException& e) {
                failure = e.message();
            }
            done = true;
        });
        QThread::msleep(100); // hold the lock a while
        // A snapshot taken while the lock is still held: the thread must still be waiting at this
        // point.
        const bool doneWhileLocked = done;
        const int committed = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        waiting.join(); // before any check, so a failing one ends the test, not the program
        sqlite3_close(other);
        QVERIFY(!doneWhileLocked);
        QCOMPARE(committed, SQLITE_OK);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QVERIFY(storeFile::keys().contains("locked"));
    }

    // A writer killed in the middle of its work leaves a whole store behind.
    void killedWriterLeavesStoreWhole()
    {
        // The program key is made before forking, so the child's first write only adds the chain
        // below it.
        KeyStore(KeyStore::defaultPath(), utf8()).createKey(KeyStore::kRoot, "Lexmora");
        // The child loops forever making chains of 21 levels, "Lexmora\i" then 20 "k" levels, at
        // depths 2 to 22, until it is killed.
        const pid_t child = fork();
        if (child == 0) {
            try {
                KeyStore store(KeyStore::defaultPath(), utf8());
                for (int i = 0;; ++i)
                    store.createKey(KeyStore::kRoot,
                                    "Lexmora\\" + QByteArray::number(i) + "\\" + levels(20));
            } catch (...) {
            }
            // _exit ends the child without running the parent's destructors or exit handlers,
            // which the forked copy shares.
            _exit(1);
        }
        QVERIFY(child > 0);
        // Waits until the child has written more than 200 rows, so the kill lands in the middle of
        // writing.
        QTRY_VERIFY(storeFile::query("SELECT count(*) FROM keys").toInt() > 200);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Killed by the signal, not ended by _exit, so the child was still writing when it died.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(storeFile::query("PRAGMA integrity_check"), QByteArray("ok"));
        // Every creation is whole: each chain has all its 21 levels or none.
        QCOMPARE(storeFile::query("SELECT count(*) FROM keys WHERE depth = 2"),
                 storeFile::query("SELECT count(*) FROM keys WHERE depth = 22"));
        // No key refers to a parent that is missing.
        QCOMPARE(storeFile::query("SELECT count(*) FROM keys k WHERE parent <> 0 AND NOT "
                                  "EXISTS (SELECT 1 FROM keys p WHERE p.id = k.parent)"),
                 QByteArray("0"));
        // The store still opens and accepts writes after the writer died holding it.
        TRegistry registry(utf8());
        QVERIFY(registry.OpenKey("Lexmora", true));
        registry.CreateKey("after");
    }

private:
    // An optional, so each test can emplace a fresh workspace and reset it afterwards.
    std::optional<TestWorkspace> m_workspace;
};

// The two commands on the real window, in both editions.
class TestRegistryCommands : public QObject {
    Q_OBJECT

private slots:
    // Like TestKeyStore::init, this gives each test a fresh workspace and an empty remembered
    // pair.
    void init()
    {
        m_workspace.emplace();
        RememberedPair::process() = {};
    }
    void cleanup()
    {
        // The busy timeout is set through a static setter, so a value changed by one test would
        // otherwise carry into the next.
        KeyStore::setBusyTimeoutMs(KeyStore::kBusyTimeoutMs);
        m_workspace.reset();
    }

    void writeThenRead_data()
    {
        QTest::addColumn<Edition>("edition");
        QTest::newRow("full") << Edition::Full;
        QTest::newRow("basic") << Edition::Basic;
    }
    void writeThenRead()
    {
        QFETCH(Edition, edition);
        // Two-line CRLF files; the entry checks at the end expect these lines in the two fields'
        // lists.
        m_workspace->writeFile("Phrase.log", "p\r\nq\r\n");
        m_workspace->writeFile("Mean.log", "m\r\nn\r\n");
        WindowFixture window(edition);
        window.showAndActivate();
        TForm1& form = window.form();
        // Both commands are enabled in both editions.
        QVERIFY(window.action("WriteDatasFromRegistryDatabase1")->isEnabled());
        QVERIFY(window.action("ReadDatasFromRegistryDatabase1")->isEnabled());

        // Read before any Write empties both texts, and makes the program's key.
        window.trigger("ReadDatasFromRegistryDatabase1");
        QCOMPARE(controls::ComboBox1(form)->text(), QByteArray());
        QCOMPARE(controls::ComboBox2(form)->text(), QByteArray());
        QCOMPARE(storeFile::keys(), QByteArrayList({"Lexmora"}));

        // WindowFixture::press is a static helper; only a change event sets the counter checked
        // below.
        WindowFixture::press(*controls::ComboBox1(form),
                             Qt::Key_Down); // a change event sets the counter
        controls::ComboBox1(form)->setText("p");
        controls::ComboBox2(form)->setText("m!");
        const QString counter = window.counter();
        QVERIFY(!counter.isEmpty());
        // Each field text becomes one key below the program's key.
        window.trigger("WriteDatasFromRegistryDatabase1");
        QCOMPARE(storeFile::keys(), QByteArrayList({"Lexmora", "Lexmora\\m!", "Lexmora\\p"}));

        WindowFixture::press(*controls::ComboBox1(form), Qt::Key_Down);
        WindowFixture::press(*controls::ComboBox1(form),
                             Qt::Key_Down); // both fields choose entry 1
        // Choice::Keep changes the text while keeping the chosen entry, so Read must restore the
        // text without moving the choice.
        controls::ComboBox1(form)->setText("changed", TComboBox::Choice::Keep);
        controls::ComboBox2(form)->setText("too", TComboBox::Choice::Keep);
        const QString counterBeforeRead = window.counter();
        // Both spies must stay empty: Read puts the texts back without emitting changed.
        QSignalSpy primaryChanges(controls::ComboBox1(form), &TComboBox::changed);
        QSignalSpy secondaryChanges(controls::ComboBox2(form), &TComboBox::changed);
        // Read brings back the pair the last Write remembered, "p" and "m!", not the current
        // texts.
        window.trigger("ReadDatasFromRegistryDatabase1");
        QCOMPARE(controls::ComboBox1(form)->text(), QByteArray("p"));
        QCOMPARE(controls::ComboBox2(form)->text(), QByteArray("m!"));
        QCOMPARE(primaryChanges.count() + secondaryChanges.count(), 0);
        // With no change signal, the counter stays as it was before the Read.
        QCOMPARE(window.counter(), counterBeforeRead);
        QCOMPARE(controls::ComboBox1(form)->itemIndex(), 1); // the chosen entries stay chosen
        QCOMPARE(controls::ComboBox2(form)->itemIndex(), 1);
        QCOMPARE(WindowFixture::entries(*controls::ComboBox1(form)), QByteArrayList({"p", "q"}));
        QCOMPARE(WindowFixture::entries(*controls::ComboBox2(form)), QByteArrayList({"m", "n"}));
        QVERIFY(window.dialogs.errors.isEmpty());
    }

    void writeCases_data()
    {
        QTest::addColumn<QByteArray>("primary");
        QTest::addColumn<QByteArray>("secondary");
        QTest::addColumn<QByteArrayList>("keys");

        // An empty primary makes no key and gives no error.
        QTest::newRow("empty primary")
            << QByteArray() << QByteArray("s") << QByteArrayList{"Lexmora", "Lexmora\\s"};
        // The two texts fold alike, so one key is made, named by the primary, which is written
        // first.
        QTest::newRow("equal texts") << QByteArray("Same") << QByteArray("sAME")
                                     << QByteArrayList{"Lexmora", "Lexmora\\Same"};
        // The primary starts at the root while the secondary goes below the program's key.
        QTest::newRow("from the root")
            << QByteArray("\\Software\\x") << QByteArray("a\\b")
            << QByteArrayList{"Lexmora", "Lexmora\\a", "Lexmora\\a\\b", "Software", "Software\\x"};
    }
    void writeCases()
    {
        QFETCH(QByteArray, primary);
        QFETCH(QByteArray, secondary);
        QFETCH(QByteArrayList, keys);
        WindowFixture window;
        window.showAndActivate();
        controls::ComboBox1(window.form())->setText(primary);
        controls::ComboBox2(window.form())->setText(secondary);
        window.trigger("WriteDatasFromRegistryDatabase1");
        QVERIFY(window.dialogs.errors.isEmpty());
        QCOMPARE(storeFile::keys(), keys);
        // The remembered pair holds the texts as typed, case included, even when they share a key.
        QCOMPARE(RememberedPair::process().primary, primary);
        QCOMPARE(RememberedPair::process().secondary, secondary);
    }

    // A refused text ends Write with the report; what was made stays, the pair is kept.
    void refusedTextKeepsThePair_data()
    {
        QTest::addColumn<QByteArray>("primary");
        QTest::addColumn<QByteArray>("secondary");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QByteArrayList>("keys");

        // The primary is refused, so Write ends before the secondary; only the keys of the first
        // Write remain.
        QTest::newRow("primary") << QByteArray("a\\\\b") << QByteArray("s")
                                 << "Failed to create key a\\\\b."
                                 << QByteArrayList{"Lexmora", "Lexmora\\p0", "Lexmora\\s0"};
        // The primary's key "p" is made before the secondary is refused, and it stays.
        QTest::newRow("secondary")
            << QByteArray("p") << QByteArray("\\\\x") << "Failed to create key \\\\x."
            << QByteArrayList{"Lexmora", "Lexmora\\p", "Lexmora\\p0", "Lexmora\\s0"};
    }
    void refusedTextKeepsThePair()
    {
        QFETCH(QByteArray, primary);
        QFETCH(QByteArray, secondary);
        QFETCH(QString, report);
        QFETCH(QByteArrayList, keys);
        WindowFixture window;
        window.showAndActivate();
        TForm1& form = window.form();
        controls::ComboBox1(form)->setText("p0");
        controls::ComboBox2(form)->setText("s0");
        // This first Write remembers the pair "p0" and "s0".
        window.trigger("WriteDatasFromRegistryDatabase1");

        controls::ComboBox1(form)->setText(primary);
        controls::ComboBox2(form)->setText(secondary);
        window.trigger("WriteDatasFromRegistryDatabase1");
        QCOMPARE(window.dialogs.errors.size(), 1);
        QCOMPARE(window.dialogs.errors.first().text, report);
        QCOMPARE(storeFile::keys(), keys);
        // The refused Write did not remember its texts, so Read brings back the first pair.
        window.trigger("ReadDatasFromRegistryDatabase1");
        QCOMPARE(controls::ComboBox1(form)->text(), QByteArray("p0"));
        QCOMPARE(controls::ComboBox2(form)->text(), QByteArray("s0"));
    }

    // The program's key that cannot be made sends the field keys under the hive; a store that
    // fails for a field text is reported in the registry's words; Read never reports.
    void storeThatFails()
    {
        WindowFixture window;
        window.showAndActivate();
        TForm1& form = window.form();
        // A temporary registry makes the store file, with a key at the root.
        TRegistry(utf8()).CreateKey("\\Other"); // makes the store
        // The trigger aborts any insert of "Lexmora" or "bad" with an I/O error, so failures can
        // be picked by name.
        QVERIFY(storeFile::exec("CREATE TRIGGER refuse BEFORE INSERT ON keys WHEN "
                                "NEW.name IN (CAST('Lexmora' AS BLOB), CAST('bad' AS BLOB)) "
                                "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        controls::ComboBox1(form)->setText("p");
        controls::ComboBox2(form)->setText("s");
        // The program's key cannot be made, so both field keys go to the root, with no report.
        window.trigger("WriteDatasFromRegistryDatabase1");
        QVERIFY(window.dialogs.errors.isEmpty());
        QCOMPARE(storeFile::keys(), QByteArrayList({"Other", "p", "s"}));

        controls::ComboBox1(form)->setText("bad");
        window.trigger("WriteDatasFromRegistryDatabase1");
        QCOMPARE(window.dialogs.errors.size(), 1);
        // A field text whose insert fails gets the registry's report.
        QCOMPARE(window.dialogs.errors.first().text, QStringLiteral("Failed to create key bad."));

        window.trigger("ReadDatasFromRegistryDatabase1");
        QCOMPARE(window.dialogs.errors.size(), 1);
        // Read gives no report and brings back "p" from the last successful Write.
        QCOMPARE(controls::ComboBox1(form)->text(), QByteArray("p"));

        QFile::remove(storeFile::path());
        // A folder at the file's path means the store cannot be opened at all.
        QDir().mkpath(storeFile::path()); // cannot be opened at all
        // Read still reports nothing.
        window.trigger("ReadDatasFromRegistryDatabase1");
        QCOMPARE(window.dialogs.errors.size(), 1);
        // Read has put "p" back; the report names it, since the primary is tried first.
        window.trigger("WriteDatasFromRegistryDatabase1"); // Read has put "p" back
        QCOMPARE(window.dialogs.errors.size(), 2);
        QCOMPARE(window.dialogs.errors.last().text, QStringLiteral("Failed to create key p."));
    }

    // Another program holding the write lock: keys that exist are found without it, and a busy
    // store fails the command instead of sending the keys elsewhere, with one wait only.
    void anotherProgramHoldsTheLock()
    {
        WindowFixture window;
        window.showAndActivate();
        TForm1& form = window.form();
        controls::ComboBox1(form)->setText("p");
        controls::ComboBox2(form)->setText("s");
        // This Write makes "Lexmora" and "p" and "s" below it, before any lock is held.
        window.trigger("WriteDatasFromRegistryDatabase1");
        {
            const LockHolder lock;
            // The setter is static, so it affects every store opened from here on; cleanup
            // restores it.
            KeyStore::setBusyTimeoutMs(0); // any wait for the lock fails at once
            controls::ComboBox2(form)->setText("");
            // With the secondary empty, every key needed already exists, so Write completes under
            // the lock with no report.
            window.trigger("WriteDatasFromRegistryDatabase1");
            controls::ComboBox1(form)->setText("");
            window.trigger("ReadDatasFromRegistryDatabase1");
            QVERIFY(window.dialogs.errors.isEmpty());
            // Read under the lock brings back "p", and it never reports.
            QCOMPARE(controls::ComboBox1(form)->text(), QByteArray("p"));
        }

        // The program's key is missing, and the lock goes while the command still runs: the
        // command that found the store busy ends there.
        QVERIFY(storeFile::exec("DELETE FROM keys"));
        controls::ComboBox2(form)->setText("s2");
        KeyStore::setBusyTimeoutMs(400);
        {
            // The lock lasts 700 ms, longer than the 400 ms wait, so the first wait fails. The
            // command ends there and does not wait again once the lock has gone.
            const LockHolder lock(700);
            window.trigger("WriteDatasFromRegistryDatabase1");
        }
        QCOMPARE(window.dialogs.errors.size(), 1);
        QCOMPARE(window.dialogs.errors.first().text, QStringLiteral("Failed to create key p."));
        // Nothing was written, not even at the root.
        QCOMPARE(storeFile::keys(), QByteArrayList());
        // The failed Write left the remembered secondary as the empty text of the earlier Write.
        QCOMPARE(RememberedPair::process().secondary, QByteArray());
    }

    // While another program holds the write lock, Write waits beside the window: it repaints,
    // the timer ticks and the busy cursor shows, and a key the user types meanwhile waits for
    // the command's end. The command's result is what it would be without the wait.
    void windowStaysLiveWhileTheLockIsHeld()
    {
        WindowFixture window;
        window.showAndActivate();
        TForm1& form = window.form();
        // A temporary registry makes the store; the "x" key it creates shows up at the root below.
        TRegistry(utf8()).CreateKey("\\x"); // the store is there
        // The prompt answer is queued before On2. The ticks are later counted as ComboBox2's
        // entries, and Off2 is triggered at the end.
        window.dialogs.answerPrompt("40");
        window.trigger("On2");
        controls::ComboBox1(form)->setText("p");
        controls::ComboBox2(form)->setText("s");
        // The field has focus, so the key sent during the wait goes to its text.
        controls::ComboBox1(form)->lineEdit()->setFocus();

        PaintCounter paints(form);
        int probes = 0;
        bool busyShown = false;
        QByteArray textMeanwhile;
        qsizetype ticksMeanwhile = 0;
        // The probe fires every 100 ms. It can only run while the command lets the event loop turn
        // during its wait.
        QTimer probe;
        probe.setInterval(100);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            ++probes;
            const QCursor* cursor = QApplication::overrideCursor();
            busyShown = busyShown || (cursor && cursor->shape() == Qt::WaitCursor);
            // At about 200 ms, a press and release are queued asynchronously, so they wait in the
            // window system queue instead of being delivered at once.
            if (probes == 2) {
                using Delivery = QWindowSystemInterface::AsynchronousDelivery;
                QWindowSystemInterface::handleKeyEvent<Delivery>(
                    form.windowHandle(), QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, u"z"_qs);
                QWindowSystemInterface::handleKeyEvent<Delivery>(
                    form.windowHandle(), QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier, u"z"_qs);
            }
            // At about 400 ms, well inside the 1200 ms lock, the field text and the tick count are
            // recorded.
            if (probes == 4) {
                textMeanwhile = controls::ComboBox1(form)->text();
                ticksMeanwhile = WindowFixture::entries(*controls::ComboBox2(form)).size();
            }
            // Each probe asks for a repaint, so the paint counter shows whether painting ran
            // during the wait.
            form.update();
        });
        probe.start();
        QElapsedTimer waited;
        {
            // The lock holds for 1200 ms; the command must wait through it.
            const LockHolder lock(1200);
            waited.start();
            window.trigger("WriteDatasFromRegistryDatabase1");
        }
        const qint64 waitedMs = waited.elapsed();
        probe.stop();
        // At least 1000 ms is required, so the command really waited for the lock.
        QVERIFY2(waitedMs >= 1000, qPrintable(QString::number(waitedMs)));
        QVERIFY2(probes >= 4, qPrintable(QString::number(probes)));
        QVERIFY(busyShown);
        QVERIFY(paints.count > 0);
        QVERIFY(ticksMeanwhile > 0);
        // The typed "z" had not reached the field while the command ran.
        QCOMPARE(textMeanwhile, QByteArray("p"));
        QVERIFY(window.dialogs.errors.isEmpty());
        // The keys are the same as a Write made with no lock held.
        QCOMPARE(storeFile::keys(), QByteArrayList({"Lexmora", "Lexmora\\p", "Lexmora\\s", "x"}));
        QCOMPARE(RememberedPair::process().primary, QByteArray("p"));
        QCOMPARE(RememberedPair::process().secondary, QByteArray("s"));
        // The held key arrives once the command is over.
        QTRY_COMPARE(controls::ComboBox1(form)->text(), QByteArray("pz"));
        window.trigger("Off2");
    }

private:
    std::optional<TestWorkspace> m_workspace;
};

// Runs both test classes under one QApplication, which the window tests need. The exit statuses
// are OR-ed, so a failure in either class makes the result nonzero.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        // Each test object lives in its own scope and is destroyed before the next class runs.
        TestKeyStore test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestRegistryCommands test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_keystore.moc"
