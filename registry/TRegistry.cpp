// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/TRegistry.h"

#include "io/TextCodec.h"

TRegistry::TRegistry(const TextCodec& codec, std::optional<QString> storePath)
    : m_codec(codec), m_path(std::move(storePath))
{
}

TRegistry::~TRegistry() = default;

TRegistry::Target TRegistry::target(QByteArrayView key) const
{
    if (key.startsWith('\\'))
        return {KeyStore::kRoot, key.sliced(1)};
    // Without a current key, a relative path starts at the hive root.
    return {m_currentKey.value_or(KeyStore::kRoot), key};
}

KeyStore& TRegistry::store()
{
    // Once a busy store was met, later calls fail here at once rather than waiting out another
    // busy timeout.
    if (m_busy)
        throw KeyStore::Busy("busy");
    // Opened only on first use, so a missing data folder throws Failure inside the callers' catch
    // blocks.
    if (!m_store)
        m_store = std::make_unique<KeyStore>(m_path ? *m_path : KeyStore::defaultPath(), m_codec);
    return *m_store;
}

bool TRegistry::OpenKey(QByteArrayView key, bool canCreate)
{
    const Target where = target(key);
    // Closed before the attempt, so any failure below leaves no current key.
    CloseKey();
    try {
        if (where.path.isEmpty())
            m_currentKey = where.base;
        else if (canCreate)
            m_currentKey = store().createKey(where.base, where.path);
        else
            m_currentKey = store().openKey(where.base, where.path);
    } catch (const KeyStore::Busy&) {
        // Remembered for store(), so CreateKey's later calls throw ERegistryException without
        // waiting.
        m_busy = true;
    } catch (const KeyStore::Failure&) {
    }
    return m_currentKey.has_value();
}

void TRegistry::CreateKey(QByteArrayView key)
{
    const Target where = target(key);
    if (where.path.isEmpty())
        return;
    try {
        store().createKey(where.base, where.path);
    } catch (const KeyStore::Failure&) {
        // The message shows the key text as given, leading backslash included.
        throw ERegistryException(QString::fromLatin1(kFailedToCreateKey).arg(m_codec.decode(key)));
    }
}
