// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreFile.h"

#include "registry/KeyStore.h"

#include <QFile>

#include <algorithm>
#include <sqlite3.h>

namespace {

// Opens the store file for reading and writing for the length of one call and closes it when
// destroyed; each storeFile function opens its own connection.
class Connection {
public:
    Connection()
    {
        sqlite3_open_v2(QFile::encodeName(storeFile::path()).constData(), &m_db,
                        SQLITE_OPEN_READWRITE, nullptr);
        // Waits up to 5000 ms for a lock held elsewhere instead of failing at once with a busy
        // error.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Connection() { sqlite3_close(m_db); }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

namespace storeFile {

QString path()
{
    return KeyStore::defaultPath();
}

QByteArrayList keys()
{
    Connection connection;
    sqlite3_stmt* statement = nullptr;
    QByteArrayList result;
    // Recursive query: root keys have parent 0, and each child's path is its parent's path, the
    // separator byte, then its own name, kept as a blob so the bytes come back unchanged.
    if (sqlite3_prepare_v2(connection.db(),
                           "WITH RECURSIVE p(id, path) AS ("
                           " SELECT id, CAST(name AS BLOB) FROM keys WHERE parent = 0"
                           " UNION ALL SELECT k.id, CAST(p.path || x'5c' || k.name AS BLOB)"
                           " FROM keys k JOIN p ON k.parent = p.id)"
                           " SELECT path FROM p",
                           -1, &statement, nullptr) != SQLITE_OK) {
        // A failed prepare comes back as a single entry that holds SQLite's message.
        result << QByteArray("<error: ") + sqlite3_errmsg(connection.db()) + '>';
        return result;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        result << QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                             sqlite3_column_bytes(statement, 0));
    }
    sqlite3_finalize(statement);
    // Sorted here because the recursive query returns rows in no set order.
    std::sort(result.begin(), result.end());
    return result;
}

QByteArray query(const QByteArray& sql)
{
    Connection connection;
    sqlite3_stmt* statement = nullptr;
    QByteArray result;
    if (sqlite3_prepare_v2(connection.db(), sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return QByteArray("<error: ") + sqlite3_errmsg(connection.db()) + '>';
    // Only the first column of the first row is read; with no row the result stays empty.
    if (sqlite3_step(statement) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return result;
}

bool exec(const QByteArray& sql)
{
    Connection connection;
    // sqlite3_exec runs every statement in `sql` in turn and stops at the first failure.
    return sqlite3_exec(connection.db(), sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace storeFile
