// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/Dialogs.h"
#include "generators/GeneratorTexts.h"
#include "generators/RandomSource.h"
#include "io/IntegerConversion.h"
#include "lists/storage/ListModel.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace generators {

// A generator command as the window runs it: the prompts it shows, each only while every one
// before it was confirmed, and what it appends to the list once all of them were (the answers
// in prompt order, the count first). A long append shows its progress through the dialogs, where
// given, and stops where the user cancels it, keeping what it appended.
struct Command {
    std::vector<generatorTexts::Prompt> prompts;
    std::function<void(const QStringList& answers, ListModel& list, Dialogs* dialogs)> append;
};

// How many passes go between two looks at the progress.
constexpr std::int64_t kPassesPerAdvance = 1 << 14;

// The progress of appending `total` entries (or passes).
inline std::unique_ptr<Progress> beginGenerating(Dialogs* dialogs, std::int64_t total)
{
    if (!dialogs)
        return std::make_unique<QuietProgress>();
    return dialogs->beginProgress({QStringLiteral("Generating"), QStringLiteral("Field 1"), total,
                                   ProgressRequest::Unit::Entries, true});
}

// A random generator makes one pass more than its count, and none for a negative count. The
// passes are counted in 64 bits: the largest count asks for 2^31 of them.
constexpr std::int64_t passesFor(std::int32_t count)
{
    return count < 0 ? 0 : std::int64_t(count) + 1;
}

// What one pass appends, at most: for reserving room before the first pass.
struct PassSize {
    qsizetype entries;
    qsizetype bytesPerEntry;
};

// Room is reserved before the first pass for this many passes at most, never for the whole count:
// past it the list grows step by step as entries come, each step held to its capacity, so a huge
// count fills the list until it refuses an entry instead of failing for want of memory up front.
constexpr std::int64_t kPassesReservedAhead = 1 << 16;

// The course of every random generator command once its prompts were confirmed. The count is
// converted only now, so a bad count fails after every prompt and before anything is added.
// Each pass reseeds `source` and lets `pass(source, bulk)` draw and append. The list's views
// hear of the new entries once, at the end, also when a full list or the user's Cancel stops the
// command part-way.
template <typename Pass>
void runPasses(QStringView countAnswer, ListModel& list, Dialogs* dialogs, RandomSource& source,
               PassSize size, Pass&& pass)
{
    const std::int64_t passes = passesFor(strToInt(countAnswer));
    if (passes == 0)
        return;
    ListModel::BulkAppend bulk(list);
    const std::int64_t ahead = std::min(passes, kPassesReservedAhead);
    bulk.reserveMore(ahead * size.entries, ahead * size.entries * size.bytesPerEntry);
    const std::unique_ptr<Progress> progress = beginGenerating(dialogs, passes * size.entries);
    for (std::int64_t i = 0; i < passes; ++i) {
        if (i % kPassesPerAdvance == 0) {
            progress->advance(i * size.entries);
            if (progress->cancelled())
                return;
        }
        source.reseed();
        pass(source, bulk);
    }
}

} // namespace generators
