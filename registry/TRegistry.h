// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "io/Exceptions.h"
#include "registry/KeyStore.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

class TextCodec;

// A key the registry would not make ("Failed to create key <key>").
class ERegistryException : public Exception {
    using Exception::Exception;
};

// The registry class over the user's key store: the hive root, a current key, and keys made by
// path. A key text that begins with a backslash is taken from the hive root (that one backslash
// dropped); any other from the current key when one is open, else from the hive root.
// The store is opened on first use and closed with the object, so no handle outlives a command.
// A store that another program keeps busy is a failure, never a missing key: once opening a key
// found it busy, every key made through this object fails at once, without a second wait.
class TRegistry {
public:
    static constexpr char kFailedToCreateKey[] = "Failed to create key %1";

    // Without `storePath`, the store is KeyStore::defaultPath().
    explicit TRegistry(const TextCodec& codec, std::optional<QString> storePath = std::nullopt);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // Makes `key` the current key, creating it first when `canCreate`. False, with the current
    // key closed, when it is absent or the store refuses or fails: the store's failure is not
    // this call's failure.
    bool OpenKey(QByteArrayView key, bool canCreate);
    // Makes the key (every missing level) and closes it again at once. An empty path names the
    // base key and succeeds without touching the store. Any refusal or failure of the store
    // throws ERegistryException with `key` exactly as given.
    void CreateKey(QByteArrayView key);
    void CloseKey() { m_currentKey.reset(); }
    bool hasCurrentKey() const { return m_currentKey.has_value(); }

private:
    struct Target {
        KeyStore::KeyId base;
        QByteArrayView path;
    };
    Target target(QByteArrayView key) const;
    KeyStore& store();

    const TextCodec& m_codec;
    const std::optional<QString> m_path;
    std::unique_ptr<KeyStore> m_store;
    std::optional<KeyStore::KeyId> m_currentKey;
    bool m_busy = false;
};
