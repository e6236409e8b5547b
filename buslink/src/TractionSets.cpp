/*
 * Guards the table of traction groups with one mutex: it is replaced whole or by row, and readers
 * get copies, so what they hold cannot change under them.
 */
#include "buslink/TractionSets.h"

namespace buslink {

void TractionSets::replace(const Sets &sets)
{
    std::lock_guard lock(m_mutex);
    m_sets = sets;
}

void TractionSets::set(int row, const TractionGroup &group)
{
    // Rows run from 1 to 8; other numbers leave the table untouched.
    if (row < 1 || row > 8)
        return;
    std::lock_guard lock(m_mutex);
    m_sets[size_t(row)] = group;
}

TractionSets::Sets TractionSets::copy() const
{
    std::lock_guard lock(m_mutex);
    return m_sets;
}

std::vector<TractionGroup> TractionSets::ledBy(const std::string &leader) const
{
    std::vector<TractionGroup> led;
    std::lock_guard lock(m_mutex);
    for (int row = 1; row <= 8; ++row)
        if (m_sets[size_t(row)].active && m_sets[size_t(row)].leader == leader)
            led.push_back(m_sets[size_t(row)]);
    return led;
}

} // namespace buslink
