/*
 * Prepares the stored traction sets for the bus link. One function converts the records into the
 * link's groups; another first takes out locos whose address the link cannot use and reports each,
 * and the last turns such a report into a line of text. Cleaning works on the records themselves,
 * so it must come before the conversion to have an effect.
 */
#include "opsdesk/DeskTraction.h"

#include "buslink/LinkTypes.h"
#include "common/ReadProblem.h"

namespace opsdesk {

namespace {
constexpr int kLeftOutText = 515;
} // namespace

// Record n becomes group n. Index 0 is skipped and stays value-initialised, and the stored numbers
// become switches, any non-zero value meaning on.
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

std::vector<TractionLeftOut> leaveOutLocosWithoutSxByte(TractionRecords &records, const automation::LocoList &locos)
{
    std::vector<TractionLeftOut> leftOut;
    for (int n = 1; n < int(records.size()); ++n) {
        DeskPreferences::TractionSet &r = records[size_t(n)];
        // Position 0 is the leader, 1 to 3 are the followers in loco[0] to loco[2].
        for (int l = 0; l < 4; ++l) {
            std::string &name = l == 0 ? r.loco1 : r.loco[size_t(l - 1)];
            const automation::LocoEntry *loco = name.empty() ? nullptr : locos.find(name);
            // An empty name or one missing from the loco list stays as it is; only a listed loco
            // with an address out of range is removed.
            if (!loco || buslink::sxLocoAddressInRange(loco->sxAddress))
                continue;
            // The report copies the name first, because name refers into the record and is cleared
            // next.
            leftOut.push_back({n, l, name});
            name.clear();
            // A follower left out follows nothing: its switches go with it.
            if (l > 0)
                r.a[size_t(l - 1)] = r.d[size_t(l - 1)] = 0;
        }
    }
    return leftOut;
}

std::string tractionLeftOutText(const TractionLeftOut &leftOut, const std::function<std::string(int)> &uiText)
{
    return common::fillPlaceholders(uiText(kLeftOutText), {std::to_string(leftOut.set), leftOut.name});
}

} // namespace opsdesk
