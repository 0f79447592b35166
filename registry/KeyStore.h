// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

struct sqlite3;
class TextCodec;

// The user's hive of named keys, kept in one SQLite file that both editions share.
//
// One table holds every key below the hive root as (parent, name, folded name): names are
// compared without regard to letter case through the fields' codec (keyName::fold), and a key
// keeps the case of its first creation. There is no custom collation, so any SQLite tool opens the
// file. The file is in WAL mode with a busy timeout, and every key creation is one `BEGIN
// IMMEDIATE` transaction: two programs writing at once wait for each other instead of failing, a
// creation that commits stays made whatever fails after it, and a crash mid-write loses at most the
// creation under way. Looking a key up takes no lock (WAL readers are never blocked), so only the
// creation of a missing key waits for another writer.
class KeyStore {
public:
    using KeyId = std::int64_t;
    static constexpr KeyId kRoot = 0; // the hive itself

    // What the registry refuses, and how long a writer waits for the other one.
    static constexpr int kMaxNameLength = 255; // characters in one level
    static constexpr int kMaxDepth = 512;      // levels below the hive root
    static constexpr int kBusyTimeoutMs = 5000;

    // Every refusal and every failure of the file (cannot open, busy, full, corrupt).
    class Failure : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    // Another program held the write lock for longer than the busy timeout.
    class Busy : public Failure {
    public:
        using Failure::Failure;
    };

    // The store's file: "lexmorix/registry.sqlite" in the user's data folder, the same for both
    // editions. Fails when there is no data folder to be had (XDG_DATA_HOME and HOME both unset
    // or relative).
    static QString defaultPath();

    // How long a writer waits for another one; tests shorten it.
    static void setBusyTimeoutMs(int milliseconds);

    // Opens the store, creating its folder, file and table when they are missing, all private to
    // the user (see prepareStoreFiles), and brings the folded names of an older store up to date.
    KeyStore(const QString& path, const TextCodec& codec);
    ~KeyStore();
    KeyStore(const KeyStore&) = delete;
    KeyStore& operator=(const KeyStore&) = delete;

    // Creates every missing level of `path` below `base` and gives the last one; levels that
    // exist are opened, and a path that exists whole is found without taking the write lock. `path`
    // holds levels separated by backslashes; one trailing backslash is allowed; an empty path is
    // `base` itself. Refused: an empty level (a leading backslash or two in a row), a level longer
    // than kMaxNameLength characters, a key deeper than kMaxDepth levels below the hive root, a NUL
    // byte in a level (the registry's names end at one).
    KeyId createKey(KeyId base, QByteArrayView path);

    // The existing key at `path` below `base`, without creating anything.
    std::optional<KeyId> openKey(KeyId base, QByteArrayView path);

private:
    class Statement;
    class Transaction;

    void enterWalMode();
    void exec(const char* sql);
    [[noreturn]] void fail(const char* what) const;
    int userVersion();
    void upgrade();
    void refold();
    int depthOf(KeyId key);
    std::optional<KeyId> child(KeyId parent, QByteArrayView folded);

    const TextCodec& m_codec;
    sqlite3* m_db = nullptr;
};
