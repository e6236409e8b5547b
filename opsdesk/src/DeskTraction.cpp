#include "opsdesk/DeskTraction.h"

namespace opsdesk {

buslink::TractionSets::Sets evaluatedTractionSets(const TractionRecords &records)
{
    buslink::TractionSets::Sets sets{};
    for (size_t n = 1; n < records.size(); ++n) {
        const DeskPreferences::TractionSet &r = records[n];
        buslink::TractionGroup &g = sets[n];
        g.active = r.active != 0;
        g.leader = r.loco1;
        for (size_t f = 0; f < 3; ++f)
            g.followers[f] = {r.loco[f], r.a[f] != 0, r.d[f] != 0};
        g.light = r.light != 0;
        g.speed = r.speed != 0;
    }
    return sets;
}

} // namespace opsdesk
