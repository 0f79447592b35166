// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/NameOrder.h"

#include "listings/DirectoryEntries.h"

#include <QChar>
#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Below this many names one thread does it all: starting threads would cost more.
constexpr qsizetype kNamesPerThread = 16'384;
constexpr unsigned kMostThreads = 4;

// Runs `work(begin, end)` over consecutive parts of [0, count), the parts at once.
template <typename Work> std::vector<qsizetype> inParts(qsizetype count, Work&& work)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const qsizetype parts =
        std::clamp<qsizetype>(count / kNamesPerThread, 1, qsizetype(std::min(cores, kMostThreads)));
    std::vector<qsizetype> bounds;
    for (qsizetype part = 0; part <= parts; ++part)
        bounds.push_back(count * part / parts);
    std::vector<std::thread> threads;
    for (qsizetype part = 1; part < parts; ++part)
        threads.emplace_back([&, part] { work(bounds[part], bounds[part + 1]); });
    work(bounds[0], bounds[1]);
    for (std::thread& thread : threads)
        thread.join();
    return bounds;
}

// The C locale's caseless order is QString's: UTF-16 units compared one by one after case
// folding, where a low surrogate after a high one stands for the folded character of the pair.
// Each folded unit becomes three bytes, high first, so the bytes of two keys compare as that.
QByteArray cKey(QStringView text)
{
    QByteArray key(text.size() * 3, Qt::Uninitialized);
    char* out = key.data();
    char16_t last = 0;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        char32_t c = unit;
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            c = QChar::surrogateToUcs4(last, unit);
        last = unit;
        c = QChar::toCaseFolded(c);
        *out++ = char(c >> 16);
        *out++ = char(c >> 8);
        *out++ = char(c);
    }
    return key;
}

int compareBytes(const QByteArray& a, const QByteArray& b)
{
    const int common = std::memcmp(a.constData(), b.constData(), size_t(qMin(a.size(), b.size())));
    return common != 0 ? common : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Sorts `order` by `compare(a, b)` (negative, 0, positive), then by the names' bytes: the parts
// at once, then merged.
template <typename Compare>
void sortOrder(std::vector<qsizetype>& order, const std::vector<QByteArrayView>& names,
               Compare compare)
{
    const auto less = [&](qsizetype a, qsizetype b) {
        const int collated = compare(a, b);
        return collated != 0 ? collated < 0 : names[a] < names[b];
    };
    const std::vector<qsizetype> bounds =
        inParts(qsizetype(order.size()), [&](qsizetype begin, qsizetype end) {
            std::sort(order.begin() + begin, order.begin() + end, less);
        });
    for (size_t part = 1; part + 1 < bounds.size(); ++part)
        std::inplace_merge(order.begin(), order.begin() + bounds[part],
                           order.begin() + bounds[part + 1], less);
}

} // namespace

std::vector<qsizetype> orderIgnoringCase(const std::vector<QByteArrayView>& names,
                                         const QLocale& locale)
{
    const qsizetype count = qsizetype(names.size());
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);

    if (locale.language() == QLocale::C) {
        std::vector<QByteArray> keys(static_cast<size_t>(count));
        inParts(count, [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                keys[size_t(i)] = cKey(fileNameText(names[size_t(i)]));
        });
        sortOrder(order, names,
                  [&](qsizetype a, qsizetype b) { return compareBytes(keys[a], keys[b]); });
    } else {
        // A collator serves one thread at a time: each part makes its own.
        std::vector<std::optional<QCollatorSortKey>> keys(static_cast<size_t>(count));
        inParts(count, [&](qsizetype begin, qsizetype end) {
            QCollator collator(locale);
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            for (qsizetype i = begin; i < end; ++i)
                keys[size_t(i)].emplace(collator.sortKey(fileNameText(names[size_t(i)])));
        });
        sortOrder(order, names,
                  [&](qsizetype a, qsizetype b) { return keys[a]->compare(*keys[b]); });
    }
    return order;
}

void sortIgnoringCase(QList<QByteArray>& names, const QLocale& locale)
{
    const std::vector<QByteArrayView> views(names.begin(), names.end());
    QList<QByteArray> sorted;
    sorted.reserve(names.size());
    for (const qsizetype i : orderIgnoringCase(views, locale))
        sorted.append(std::move(names[i]));
    names = std::move(sorted);
}
