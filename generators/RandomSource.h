// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The generators' pseudo-random source: a 32-bit linear congruential generator (multiplier
// 134775813, increment 1) whose whole state is one word. Every pass of a generator reseeds it
// from the clock, so an entry depends only on the clock reading at the start of its pass.
class RandomSource {
public:
    using SeedFunction = std::uint32_t (*)();

    explicit RandomSource(SeedFunction seed = &clockSeed) : m_seed(seed) {}

    // The one source the generator commands share, for the life of the process.
    static RandomSource& process();

    // The low 32 bits of the monotonic clock in nanoseconds; a millisecond tick count when that
    // clock cannot be read.
    static std::uint32_t clockSeed();

    void reseed() { m_state = m_seed(); }

    // Advances the state and scales it to [0, bound), the bound read as an unsigned 32-bit
    // number: draw(0) and draw(1) give 0, a negative bound spans up to 2^32 + bound.
    std::uint32_t draw(std::int32_t bound)
    {
        m_state = m_state * 134775813u + 1u;
        return std::uint32_t((std::uint64_t(m_state) * std::uint32_t(bound)) >> 32);
    }

    std::uint32_t state() const { return m_state; }

    // Test seam: where reseed takes its value from (a constant makes every pass repeatable).
    // Returns the previous function.
    SeedFunction setSeedFunction(SeedFunction seed);

private:
    SeedFunction m_seed;
    std::uint32_t m_state = 0;
};
