// SPDX-License-Identifier: GPL-3.0-or-later
#include "generators/Generators.h"

#include "generators/WordBuilders.h"
#include "io/TextCodec.h"

#include <algorithm>
#include <array>
#include <string>

namespace generators {

namespace {

// Draws below this bound give the letters a to z once randomLetter adds them to "a".
constexpr std::int32_t kLetterBound = 26;
// Sizes the draw buffer of fixedLengthWords; the assertion below keeps more letters than this from
// writing past it in debug builds.
constexpr int kMostLetters = 12;

// The view points into `entry`, which the next builder call rewrites, so each one is appended
// before the buffer is reused.
QByteArrayView view(const std::string& entry)
{
    return QByteArrayView(entry.data(), qsizetype(entry.size()));
}

} // namespace

Command fixedLengthWords(int letters, const generatorTexts::Prompt& count, RandomSource& source)
{
    Q_ASSERT(letters > 0 && letters <= kMostLetters);
    return {{count},
            [letters, &source](const QStringList& answers, ListModel& list, Dialogs* dialogs) {
                // Declared outside the pass so every pass reuses one buffer; `used` limits word()
                // to the first `letters` draws.
                std::array<std::uint32_t, kMostLetters> draws{};
                const std::span<const std::uint32_t> used(draws.data(), size_t(letters));
                std::string entry;
                // One entry per pass, of exactly `letters` bytes; webAddresses passes its entries
                // per pass and longest entry in the same two places.
                runPasses(answers[0], list, dialogs, source, {1, letters},
                          [&](RandomSource& random, ListModel::BulkAppend& bulk) {
                              for (int i = 0; i < letters; ++i)
                                  draws[size_t(i)] = random.draw(kLetterBound);
                              word({}, used, entry);
                              bulk.append(view(entry));
                          });
            }};
}

Command prefixedWords(int letters, const generatorTexts::Prompt& count, RandomSource& source)
{
    Q_ASSERT(letters >= 3 && letters <= 5);
    return {{count, generatorTexts::prefix},
            [letters, &source](const QStringList& answers, ListModel& list, Dialogs* dialogs) {
                // Encoded with the list's codec, so prefix.size() below counts bytes, not
                // characters.
                const QByteArray prefix = list.codec().encode(answers[1]);
                // Past three letters the fourth draw is made and thrown away, so the later
                // letters come from draws 5 and 6.
                constexpr int kDiscardedDraw = 3;
                // For 4 letters a pass makes 5 draws and keeps numbers 0, 1, 2 and 4; for 3
                // letters it makes 3 and keeps all three.
                const int drawsPerPass = letters == 3 ? 3 : letters + 1;
                std::array<std::uint32_t, 5> draws{};
                const std::span<const std::uint32_t> used(draws.data(), size_t(letters));
                std::string entry;
                runPasses(answers[0], list, dialogs, source, {1, prefix.size() + letters},
                          [&](RandomSource& random, ListModel::BulkAppend& bulk) {
                              // Reset each pass; with 5 letters, 6 draws minus the discarded one
                              // leave exactly 5, filling the array.
                              size_t kept = 0;
                              for (int i = 0; i < drawsPerPass; ++i) {
                                  const std::uint32_t draw = random.draw(kLetterBound);
                                  if (i != kDiscardedDraw || drawsPerPass == letters)
                                      draws[kept++] = draw;
                              }
                              word(prefix, used, entry);
                              bulk.append(view(entry));
                          });
            }};
}

Command variations(RandomSource& source)
{
    return {{generatorTexts::count1024, generatorTexts::prefix, generatorTexts::multiplier,
             generatorTexts::separator},
            [&source](const QStringList& answers, ListModel& list, Dialogs* dialogs) {
                // Answers arrive in prompt order: count, prefix, multiplier, separator.
                const QByteArray prefix = list.codec().encode(answers[1]);
                const QString& multiplier = answers[2];
                const QByteArray separator = list.codec().encode(answers[3]);
                std::array<std::uint32_t, 3> draws{};
                std::string entry;
                // Longest entry: prefix, four separators and three letters; the preset answers "b"
                // and "." give 1 + 4 + 3 = 8 bytes, as in "b.x.y.z.".
                runPasses(answers[0], list, dialogs, source,
                          {1, prefix.size() + 4 * separator.size() + 3},
                          [&](RandomSource& random, ListModel::BulkAppend& bulk) {
                              // A multiplier over 26 gives bytes past "z", since randomLetter
                              // keeps only the low byte: a draw of 159 wraps to code 0 and
                              // variation cuts the entry there.
                              for (std::uint32_t& draw : draws)
                                  draw = random.draw(strToInt(multiplier));
                              variation(prefix, separator, draws, entry);
                              bulk.append(view(entry));
                          });
            }};
}

Command webAddresses(RandomSource& source)
{
    return {{generatorTexts::webCount},
            [&source](const QStringList& answers, ListModel& list, Dialogs* dialogs) {
                std::array<std::uint32_t, 4> draws{};
                std::string entry;
                // Each pass draws one four-letter name and appends all ten candidates built on it.
                runPasses(answers[0], list, dialogs, source, {kWebEntriesPerPass, kLongestWebEntry},
                          [&](RandomSource& random, ListModel::BulkAppend& bulk) {
                              for (std::uint32_t& draw : draws)
                                  draw = random.draw(kLetterBound);
                              for (int i = 0; i < kWebEntriesPerPass; ++i) {
                                  webAddress(draws, i, entry);
                                  bulk.append(view(entry));
                              }
                          });
            }};
}

Command ordinalNumbers()
{
    return {{generatorTexts::ordinalCount},
            [](const QStringList& answers, ListModel& list, Dialogs* dialogs) {
                const std::int32_t count = strToInt(answers[0]);
                // Returns before reserving or showing progress, so a count of 0 or less adds
                // nothing.
                if (count <= 0)
                    return;
                ListModel::BulkAppend bulk(list);
                // Eleven bytes at most ("2147483647."), for the first numbers only, as a
                // random generator reserves.
                const qsizetype ahead = std::min<qsizetype>(count, kPassesReservedAhead);
                bulk.reserveMore(ahead, ahead * 11);
                const std::unique_ptr<Progress> progress = beginGenerating(dialogs, count);
                // `first` runs in 64 bits so adding kPassesPerAdvance cannot overflow when count
                // is 2147483647; the last chunk ends at count itself.
                for (std::int64_t first = 1; first <= count; first += kPassesPerAdvance) {
                    // Progress is set to the numbers already appended, and cancellation is checked
                    // only between chunks, so a chunk once started is finished.
                    progress->advance(first - 1);
                    if (progress->cancelled())
                        return;
                    appendOrdinalNumbers(
                        bulk, std::int32_t(first),
                        std::int32_t(std::min<std::int64_t>(count, first + kPassesPerAdvance - 1)));
                }
            }};
}

void appendOrdinalNumbers(ListModel::BulkAppend& bulk, std::int32_t first, std::int32_t last)
{
    std::string entry;
    // Appends nothing when first is greater than last.
    for (std::int64_t number = first; number <= last; ++number) {
        ordinalNumber(number, entry);
        bulk.append(view(entry));
    }
}

Command ordinalLetters()
{
    return {{}, [](const QStringList&, ListModel& list, Dialogs*) {
                // The answers are never read, and the 26 entries get no progress or reservation.
                ListModel::BulkAppend bulk(list);
                std::string entry;
                for (int i = 0; i < kAlphabetLetters; ++i) {
                    ordinalLetter(i, entry);
                    bulk.append(view(entry));
                }
            }};
}

} // namespace generators
