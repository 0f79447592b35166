// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/TickReports.h"

bool TickReports::mayOpen() const
{
    // Allowed only with none open and, after any close, strictly later than the quiet time.
    return !m_open && (!m_lastClosed || m_clock.now() - *m_lastClosed > m_quietMs);
}

void TickReports::closed()
{
    m_open = false;
    m_lastClosed = m_clock.now();
}
