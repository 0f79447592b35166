// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/StoredPackage.h"

#include "io/Exceptions.h"

// The specific headers only: <gsf/gsf.h> pulls in GIO, whose "signals" fields clash with Qt's
// keyword macro.
#include <cstring>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>
#include <memory>
#include <mutex>

namespace {

// The class the compound file's root must carry, compared byte for byte.
const guint8 kPackageClassId[16] = {0x0c, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Releases libgsf references, so every fail() throw still drops them as the stack unwinds.
struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T> using GsfPtr = std::unique_ptr<T, Unref>;

[[noreturn]] void fail(const QString& what, const char* why)
{
    throw Exception(QStringLiteral("The stored object of %1 cannot be loaded: %2")
                        .arg(what, QString::fromLatin1(why)));
}

} // namespace

PackageRecord readStoredPackage(QByteArrayView stored, const QString& what)
{
    // gsf_init runs once per process, even when several threads load at once.
    static std::once_flag initialised;
    std::call_once(initialised, [] { gsf_init(); });

    const std::optional<QByteArrayView> storage = storedObject::storageOf(stored);
    if (!storage)
        fail(what, "it is not a stored object");
    // With FALSE, the input does not free the bytes it reads, so `stored` must outlive `input`,
    // which is released when this function returns.
    GsfPtr<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(storage->data()),
                                                gsf_off_t(storage->size()), FALSE));
    GError* error = nullptr;
    GsfPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &error));
    if (!root) {
        // The library's error text is freed, not reported: only the fixed reason reaches the
        // message.
        if (error)
            g_error_free(error);
        fail(what, "its storage is not a compound file");
    }
    guint8 classId[16] = {};
    if (!gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(root.get()), classId) ||
        std::memcmp(classId, kPackageClassId, sizeof classId) != 0)
        fail(what, "it is not a package");
    // The stream name begins with the byte 1, written in octal.
    GsfPtr<GsfInput> stream(gsf_infile_child_by_name(root.get(), "\001Ole10Native"));
    if (!stream)
        fail(what, "it holds no package record");
    const gsf_off_t size = gsf_input_size(stream.get());
    // The size is checked before a buffer of that size is allocated: at most 1 << 20 bytes, and
    // never negative.
    if (size < 0 || size > 1 << 20)
        fail(what, "its package record is too large");
    QByteArray bytes(qsizetype(size), '\0');
    // A zero-size stream skips the read; decode then refuses the empty bytes as too short.
    if (size > 0 &&
        !gsf_input_read(stream.get(), gsize(size), reinterpret_cast<guint8*>(bytes.data())))
        fail(what, "its package record cannot be read");
    std::optional<PackageRecord> record = PackageRecord::decode(bytes);
    if (!record)
        fail(what, "its package record is damaged");
    return *record;
}
