// SPDX-License-Identifier: GPL-3.0-or-later
// The way to the key store: the user's own links and root's are followed to the store's folder,
// a link of another user is not, and the store file itself is never a link.
#include "io/TextCodec.h"
#include "registry/KeyStore.h"
#include "support/TestWorkspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TextCodec& utf8()
{
    static const TextCodec codec(TextCodec::Kind::Utf8);
    return codec;
}

// The names of the keys directly under the hive in the store at `path`, read with plain SQL.
QByteArrayList topKeys(const QString& path)
{
    QByteArrayList names;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM keys WHERE parent = 0 ORDER BY name", -1, &select,
                           nullptr);
        while (select && sqlite3_step(select) == SQLITE_ROW)
            names << QByteArray(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                                sqlite3_column_bytes(select, 0));
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return names;
}

} // namespace

class TestStorePlace : public QObject {
    Q_OBJECT

private slots:
    void init() { m_workspace.emplace(); }
    void cleanup() { m_workspace.reset(); }

    void linkedFolders_data()
    {
        // Links as "link=target" below the workspace; the data folder's variables; where the
        // store then is (empty: refused, and nothing made where the links lead).
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("theirs"); // the links belong to another user
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("store");

        QTest::newRow("~/.local linked elsewhere")
            << QStringList{u"home/.local=dot/local"_qs} << false << QString() << u"home"_qs
            << u"dot/local/share/lexmorix/registry.sqlite"_qs;
        QTest::newRow("~/.local linked to a folder still to be made")
            << QStringList{u"home/.local=dot/later"_qs} << false << QString() << u"home"_qs
            << u"dot/later/share/lexmorix/registry.sqlite"_qs;
        QTest::newRow("a linked home")
            << QStringList{u"linked=home"_qs} << false << QString() << u"linked"_qs
            << u"home/.local/share/lexmorix/registry.sqlite"_qs;
        QTest::newRow("the store's folder linked")
            << QStringList{u"data/lexmorix=dot/store"_qs} << false << u"data"_qs << u"home"_qs
            << u"dot/store/registry.sqlite"_qs;
        QTest::newRow("links in a row, one relative")
            << QStringList{u"linked=home"_qs, u"home/.local=../dot/local"_qs} << false << QString()
            << u"linked"_qs << u"dot/local/share/lexmorix/registry.sqlite"_qs;
        QTest::newRow("another user's link to the data folder")
            << QStringList{u"theirs=data"_qs} << true << u"theirs"_qs << u"home"_qs << QString();
        QTest::newRow("another user's link to the store's folder")
            << QStringList{u"data/lexmorix=dot/store"_qs} << true << u"data"_qs << u"home"_qs
            << QString();
    }
    void linkedFolders()
    {
        QFETCH(QStringList, links);
        QFETCH(bool, theirs);
        QFETCH(QString, dataHome);
        QFETCH(QString, home);
        QFETCH(QString, store);
        if (theirs && ::geteuid() != 0)
            QSKIP("needs root to give a link to another user");
        const QDir root(m_workspace->path());
        root.mkpath(u"dot/local"_qs);
        root.mkpath(u"dot/store"_qs);
        for (const QString& link : links) {
            const QString name = root.filePath(link.section(u'=', 0, 0));
            const QString target = link.section(u'=', 1);
            const QByteArray path = QFile::encodeName(name);
            QVERIFY(::symlink(
                        QFile::encodeName(target.startsWith(u"..") ? target : root.filePath(target))
                            .constData(),
                        path.constData()) == 0);
            if (theirs)
                QVERIFY(::lchown(path.constData(), 65534, 65534) == 0);
        }
        if (dataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(dataHome)));
        qputenv("HOME", QFile::encodeName(root.filePath(home)));

        std::optional<KeyStore> opened;
        try {
            opened.emplace(KeyStore::defaultPath(), utf8());
            opened->createKey(KeyStore::kRoot, "Lexmora\\k");
        } catch (const KeyStore::Failure& failure) {
            QVERIFY2(store.isEmpty(), failure.what());
        }
        if (store.isEmpty()) {
            QVERIFY(!opened);
            // Nothing was made where the other user's link leads, nor anywhere else.
            QDirIterator it(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo found(it.next());
                QVERIFY2(!found.fileName().startsWith(u"registry.sqlite"_qs) &&
                             (found.fileName() != u"lexmorix"_qs || found.isSymLink()),
                         qPrintable(found.filePath()));
            }
            return;
        }
        opened.reset();
        // The store is a file of its own where the links lead, and holds the key.
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(root.filePath(store)).constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        QCOMPARE(topKeys(root.filePath(store)), QByteArrayList{"Lexmora"});
        // Opened again through the same links, it finds what it made.
        KeyStore again(KeyStore::defaultPath(), utf8());
        QVERIFY(again.openKey(KeyStore::kRoot, "lexmora\\K"));
    }

private:
    std::optional<TestWorkspace> m_workspace;
};

QTEST_GUILESS_MAIN(TestStorePlace)
#include "tst_storeplace.moc"
