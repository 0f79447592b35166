// SPDX-License-Identifier: GPL-3.0-or-later
#include "generators/RandomSource.h"

#include <sys/times.h>
#include <time.h>
#include <unistd.h>

RandomSource& RandomSource::process()
{
    // Built on first call with clockSeed as its seed function; its state stays 0 until the first
    // reseed.
    static RandomSource source;
    return source;
}

std::uint32_t RandomSource::clockSeed()
{
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) == 0)
        return std::uint32_t(std::uint64_t(now.tv_sec) * 1'000'000'000u +
                             std::uint64_t(now.tv_nsec));
    // Milliseconds from the kernel's tick counter, which does not depend on the clock above.
    const std::uint64_t ticks = std::uint64_t(times(nullptr));
    const long perSecond = sysconf(_SC_CLK_TCK);
    // Ticks scaled to milliseconds: 500 ticks at 100 per second give 5000; an unknown rate keeps
    // the raw ticks.
    return std::uint32_t(perSecond > 0 ? ticks * 1000u / std::uint64_t(perSecond) : ticks);
}

RandomSource::SeedFunction RandomSource::setSeedFunction(SeedFunction seed)
{
    // Returned so a test can put the old function back.
    const SeedFunction previous = m_seed;
    m_seed = seed;
    return previous;
}
