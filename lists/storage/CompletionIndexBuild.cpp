// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/storage/CompletionIndexBuild.h"

#include <new>

// The lambda uses m_stop, m_finished and m_index, which the header declares before m_thread, so
// they are constructed before the thread can start.
CompletionIndexBuild::CompletionIndexBuild(const ByteList::View& entries,
                                           const CompletionFold& fold)
    : m_thread([this, entries, fold] {
          try {
              m_index = CompletionIndex::build(entries, fold, m_stop);
          } catch (const std::bad_alloc&) {
              // No index: completion goes on searching entry by entry.
          }
          m_finished.store(true, std::memory_order_release);
      })
{
}

CompletionIndexBuild::~CompletionIndexBuild()
{
    // Raising stop before the join lets a build under way give up soon rather than run to its end.
    m_stop.store(true, std::memory_order_relaxed);
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<CompletionIndex> CompletionIndexBuild::take()
{
    if (m_thread.joinable())
        m_thread.join();
    // Joined first, so m_index is no longer written by the thread.
    return std::move(m_index);
}
