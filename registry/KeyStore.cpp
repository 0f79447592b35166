// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/KeyStore.h"

#include "io/XdgFolders.h"
#include "registry/KeyName.h"
#include "registry/StoreFiles.h"

#include <QList>

#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr char kSchema[] = "CREATE TABLE IF NOT EXISTS keys ("
                           " id INTEGER PRIMARY KEY,"
                           " parent INTEGER NOT NULL," // 0 for a key directly under the hive
                           " depth INTEGER NOT NULL,"  // levels below the hive, 1 and up
                           " name BLOB NOT NULL,"      // the bytes of the first creation
                           " folded BLOB NOT NULL,"    // keyName::fold of the name
                           " UNIQUE (parent, folded))";

// 1: names folded to lower case; 2: folded to upper case, one UTF-16 unit at a time.
constexpr int kSchemaVersion = 2;

std::atomic<int> busyTimeoutMs = KeyStore::kBusyTimeoutMs;

// The levels of a key path, or the refusal the registry would give.
QList<QByteArrayView> levelsOf(const TextCodec& codec, QByteArrayView path)
{
    QList<QByteArrayView> levels;
    if (path.isEmpty())
        return levels;
    if (path.endsWith('\\'))
        path.chop(1);
    if (path.isEmpty())
        throw KeyStore::Failure("empty level");
    for (qsizetype start = 0;;) {
        qsizetype end = path.indexOf('\\', start);
        if (end < 0)
            end = path.size();
        const QByteArrayView level = path.sliced(start, end - start);
        if (level.isEmpty())
            throw KeyStore::Failure("empty level");
        if (level.contains('\0'))
            throw KeyStore::Failure("NUL in a level");
        if (keyName::length(codec, level) > KeyStore::kMaxNameLength)
            throw KeyStore::Failure("level longer than 255 characters");
        levels.append(level);
        if (end == path.size())
            return levels;
        start = end + 1;
    }
}

} // namespace

class KeyStore::Statement {
public:
    Statement(KeyStore& store, const char* sql) : m_store(store)
    {
        if (sqlite3_prepare_v2(store.m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            store.fail("prepare");
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&&) = delete;
    Statement& operator=(Statement&&) = delete;

    void bind(int index, std::int64_t value)
    {
        check(sqlite3_bind_int64(m_statement, index, value));
    }
    void bind(int index, QByteArrayView bytes)
    {
        // A null pointer would bind NULL; an empty name is still a name.
        static const char empty = 0;
        check(sqlite3_bind_blob64(m_statement, index, bytes.isEmpty() ? &empty : bytes.data(),
                                  sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT));
    }
    // True while there is a row.
    bool step()
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            m_store.fail("step");
        return false;
    }
    // Runs a change; false when it would break a unique rule.
    bool stepUnlessDuplicate()
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_CONSTRAINT &&
            sqlite3_extended_errcode(m_store.m_db) == SQLITE_CONSTRAINT_UNIQUE)
            return false;
        if (result != SQLITE_DONE)
            m_store.fail("step");
        return true;
    }
    std::int64_t column(int index) const { return sqlite3_column_int64(m_statement, index); }
    QByteArray blob(int index) const
    {
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, index)),
                          sqlite3_column_bytes(m_statement, index));
    }
    void reset() { sqlite3_reset(m_statement); }

private:
    void check(int result)
    {
        if (result != SQLITE_OK)
            m_store.fail("bind");
    }

    KeyStore& m_store;
    sqlite3_stmt* m_statement = nullptr;
};

// One write: `BEGIN IMMEDIATE` takes the write lock before the first read, so a writer that
// waits for another one waits in the busy handler instead of failing with SQLITE_BUSY when it
// later turns from reading to writing (which WAL mode never retries).
class KeyStore::Transaction {
public:
    explicit Transaction(KeyStore& store) : m_store(store) { store.exec("BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!m_committed && !sqlite3_get_autocommit(m_store.m_db))
            sqlite3_exec(m_store.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&&) = delete;
    Transaction& operator=(Transaction&&) = delete;

    void commit()
    {
        m_store.exec("COMMIT");
        m_committed = true;
    }

private:
    KeyStore& m_store;
    bool m_committed = false;
};

QString KeyStore::defaultPath()
{
    // Not Qt's AppDataLocation: it would give each edition a store of its own.
    const std::optional<QString> dataHome = xdgFolders::dataHome();
    if (!dataHome)
        throw Failure("no data folder: XDG_DATA_HOME and HOME are unset or relative");
    return *dataHome + QStringLiteral("/lexmorix/registry.sqlite");
}

void KeyStore::setBusyTimeoutMs(int milliseconds)
{
    busyTimeoutMs = milliseconds;
}

KeyStore::KeyStore(const QString& path, const TextCodec& codec) : m_codec(codec)
{
    // SQLite opens the store by a path without links, and follows none itself.
    const StorePlace place = prepareStoreFiles(path);
    const QByteArray& file = place.path;
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        const std::string reason = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw Failure("cannot open " + file.toStdString() + ": " + reason);
    }
    try {
        // The path still leads to the file made ready, not to one put there meanwhile.
        struct stat opened {};
        if (::stat(file.constData(), &opened) != 0 || opened.st_dev != place.device ||
            opened.st_ino != place.inode)
            throw Failure("cannot open " + file.toStdString() + ": the file was replaced");
        sqlite3_busy_timeout(m_db, busyTimeoutMs);
        enterWalMode();
        exec("PRAGMA synchronous=FULL");
        // On every open: another SQLite tool may have dropped the table. When it is there, this
        // takes no lock.
        exec(kSchema);
        upgrade();
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

KeyStore::~KeyStore()
{
    sqlite3_close(m_db);
}

void KeyStore::enterWalMode()
{
    // Switching a file to WAL needs it to itself for a moment, and a refused switch is no error:
    // the pragma just answers the old mode. A connection left in the old mode while another one
    // switches the file fails its next write at once with SQLITE_BUSY, busy timeout or not, so
    // every connection waits here until it is in WAL mode. Once switched, the file stays so.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    for (;;) {
        sqlite3_stmt* statement = nullptr;
        int result = sqlite3_prepare_v2(m_db, "PRAGMA journal_mode=WAL", -1, &statement, nullptr);
        bool wal = false;
        if (result == SQLITE_OK) {
            result = sqlite3_step(statement);
            wal = result == SQLITE_ROW &&
                  qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                           "wal") == 0;
            sqlite3_finalize(statement);
        }
        if (wal)
            return;
        if (result != SQLITE_ROW && (result & 0xff) != SQLITE_BUSY &&
            (result & 0xff) != SQLITE_LOCKED)
            fail("PRAGMA journal_mode=WAL");
        if (std::chrono::steady_clock::now() > deadline)
            throw Busy("cannot switch to WAL mode");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void KeyStore::exec(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

void KeyStore::fail(const char* what) const
{
    const int code = sqlite3_extended_errcode(m_db);
    const std::string message =
        std::string(what) + ": " + sqlite3_errmsg(m_db) + " (" + std::to_string(code) + ')';
    if ((code & 0xff) == SQLITE_BUSY)
        throw Busy(message);
    throw Failure(message);
}

int KeyStore::userVersion()
{
    // The statement is done before anything else starts: a read left open would make the next
    // BEGIN IMMEDIATE an upgrade from reading, which fails at once instead of waiting.
    Statement version(*this, "PRAGMA user_version");
    return version.step() ? int(version.column(0)) : 0;
}

void KeyStore::upgrade()
{
    if (userVersion() >= kSchemaVersion)
        return;
    Transaction transaction(*this);
    if (userVersion() < kSchemaVersion) { // another program may have done it meanwhile
        refold();
        exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    }
    transaction.commit();
}

void KeyStore::refold()
{
    // Every folded name is made again. First each one is set apart, a NUL byte and the key's id:
    // no name holds a NUL, so nothing finds a key set apart and no two collide. Then, in the order
    // the keys were written, each takes its new folded name; where an earlier key of the same
    // parent has taken it already, the later one stays set apart, with its name, case and subkeys
    // kept in the file, and the name leads to the earlier one.
    exec("UPDATE keys SET folded = CAST(X'00' || id AS BLOB)");
    Statement batch(*this, "SELECT id, name FROM keys WHERE id > ?1 ORDER BY id LIMIT 1000");
    Statement update(*this, "UPDATE keys SET folded = ?2 WHERE id = ?1");
    for (KeyId last = -1;;) {
        QList<std::pair<KeyId, QByteArray>> keys;
        batch.reset();
        batch.bind(1, last);
        while (batch.step())
            keys.append({batch.column(0), batch.blob(1)});
        if (keys.isEmpty())
            return;
        for (const auto& [id, name] : keys) {
            update.reset();
            update.bind(1, id);
            update.bind(2, keyName::fold(m_codec, name));
            update.stepUnlessDuplicate();
        }
        last = keys.constLast().first;
    }
}

int KeyStore::depthOf(KeyId key)
{
    if (key == kRoot)
        return 0;
    Statement select(*this, "SELECT depth FROM keys WHERE id = ?1");
    select.bind(1, key);
    if (!select.step())
        throw Failure("the base key is gone");
    return int(select.column(0));
}

std::optional<KeyStore::KeyId> KeyStore::child(KeyId parent, QByteArrayView folded)
{
    Statement select(*this, "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2");
    select.bind(1, parent);
    select.bind(2, folded);
    if (!select.step())
        return std::nullopt;
    return select.column(0);
}

KeyStore::KeyId KeyStore::createKey(KeyId base, QByteArrayView path)
{
    const QList<QByteArrayView> levels = levelsOf(m_codec, path);
    if (levels.isEmpty())
        return base;
    if (const std::optional<KeyId> existing = openKey(base, path))
        return *existing;
    Transaction transaction(*this);
    int depth = depthOf(base);
    if (depth + levels.size() > kMaxDepth)
        throw Failure("deeper than 512 levels");
    Statement insert(*this,
                     "INSERT INTO keys (parent, depth, name, folded) VALUES (?1, ?2, ?3, ?4)");
    KeyId key = base;
    for (const QByteArrayView name : levels) {
        const QByteArray folded = keyName::fold(m_codec, name);
        ++depth;
        if (const std::optional<KeyId> existing = child(key, folded)) {
            key = *existing;
            continue;
        }
        insert.reset();
        insert.bind(1, key);
        insert.bind(2, std::int64_t(depth));
        insert.bind(3, name);
        insert.bind(4, folded);
        insert.step();
        key = sqlite3_last_insert_rowid(m_db);
    }
    transaction.commit();
    return key;
}

std::optional<KeyStore::KeyId> KeyStore::openKey(KeyId base, QByteArrayView path)
{
    KeyId key = base;
    for (const QByteArrayView name : levelsOf(m_codec, path)) {
        const std::optional<KeyId> existing = child(key, keyName::fold(m_codec, name));
        if (!existing)
            return std::nullopt;
        key = *existing;
    }
    return key;
}
