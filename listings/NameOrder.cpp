// SPDX-License-Identifier: GPL-3.0-or-later
#include "listings/NameOrder.h"

#include "listings/DirectoryEntries.h"

#include <QChar>
#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <compare>
#include <cstdint>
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
// The keys of a part of the names, back to back: each name's folded units.
struct CKeys {
    std::vector<char32_t> units;
    std::vector<size_t> starts; // per name of the part, and one past the last
};

void appendCKey(QStringView text, std::vector<char32_t>& units)
{
    char16_t last = 0;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        char32_t c = unit;
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            c = QChar::surrogateToUcs4(last, unit);
        last = unit;
        units.push_back(unit < 0x80 ? (unit >= 'A' && unit <= 'Z' ? c + 32 : c)
                                    : QChar::toCaseFolded(c));
    }
}

// A name's place in the sort: its first three folded units packed high first (21 bits each;
// a shorter key is padded with 0, which no file name holds), so most comparisons look at one
// number; equal numbers go on to the whole keys.
struct CItem {
    std::uint64_t head;
    qsizetype name;
    const char32_t* key;
    std::uint32_t length;
};

std::uint64_t headOf(const char32_t* key, std::uint32_t length)
{
    std::uint64_t head = 0;
    for (std::uint32_t i = 0; i < 3; ++i)
        head = (head << 21) | (i < length ? std::uint64_t(key[i]) : 0);
    return head;
}

// Sorts `items` by `less`: the parts at once, then merged.
template <typename Item, typename Less> void sortInParts(std::vector<Item>& items, Less less)
{
    const std::vector<qsizetype> bounds =
        inParts(qsizetype(items.size()), [&](qsizetype begin, qsizetype end) {
            std::sort(items.begin() + begin, items.begin() + end, less);
        });
    for (size_t part = 1; part + 1 < bounds.size(); ++part)
        std::inplace_merge(items.begin(), items.begin() + bounds[part],
                           items.begin() + bounds[part + 1], less);
}

std::vector<qsizetype> cOrder(const std::vector<QByteArrayView>& names)
{
    const qsizetype count = qsizetype(names.size());
    std::vector<CKeys> parts;
    std::vector<CItem> items(static_cast<size_t>(count));
    const std::vector<qsizetype> bounds = inParts(count, [](qsizetype, qsizetype) {});
    parts.resize(bounds.size() - 1);
    inParts(count, [&](qsizetype begin, qsizetype end) {
        CKeys& keys = parts[size_t(std::upper_bound(bounds.begin(), bounds.end() - 1, begin) -
                                   bounds.begin() - 1)];
        for (qsizetype i = begin; i < end; ++i) {
            keys.starts.push_back(keys.units.size());
            appendCKey(fileNameText(names[size_t(i)]), keys.units);
        }
        keys.starts.push_back(keys.units.size());
        for (qsizetype i = begin; i < end; ++i) {
            const size_t at = keys.starts[size_t(i - begin)];
            const auto length = std::uint32_t(keys.starts[size_t(i - begin) + 1] - at);
            const char32_t* key = keys.units.data() + at;
            items[size_t(i)] = {headOf(key, length), i, key, length};
        }
    });
    sortInParts(items, [&](const CItem& a, const CItem& b) {
        if (a.head != b.head)
            return a.head < b.head;
        const auto keys = std::lexicographical_compare_three_way(a.key, a.key + a.length, b.key,
                                                                 b.key + b.length);
        return keys != 0 ? keys < 0 : names[size_t(a.name)] < names[size_t(b.name)];
    });
    std::vector<qsizetype> order;
    order.reserve(items.size());
    for (const CItem& item : items)
        order.push_back(item.name);
    return order;
}

} // namespace

std::vector<qsizetype> orderIgnoringCase(const std::vector<QByteArrayView>& names,
                                         const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return cOrder(names);

    const qsizetype count = qsizetype(names.size());
    // A collator serves one thread at a time: each part makes its own.
    std::vector<std::optional<QCollatorSortKey>> keys(static_cast<size_t>(count));
    inParts(count, [&](qsizetype begin, qsizetype end) {
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (qsizetype i = begin; i < end; ++i)
            keys[size_t(i)].emplace(collator.sortKey(fileNameText(names[size_t(i)])));
    });
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    sortInParts(order, [&](qsizetype a, qsizetype b) {
        const int collated = keys[size_t(a)]->compare(*keys[size_t(b)]);
        return collated != 0 ? collated < 0 : names[size_t(a)] < names[size_t(b)];
    });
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
