#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Which routes and signals name each block, turnout and signal, for every object at once: the
// interlocking and the evaluation of the bus look them up instead of scanning every route and
// every signal for each question. Built in one pass over the route lists and the signals the
// first time it is asked for after the tables it comes from changed (Layout::linksChanged).
namespace diagram {

class Layout;

class LayoutLinks {
public:
    explicit LayoutLinks(const Layout &layout);

    // The routes whose check list (the blocks, turnouts and signals their activation reserves)
    // has an entry of the kind and number, ascending. Taken from the entries' route numbers, so
    // a route whose list a damaged first-entry reference hides is among them: whoever needs the
    // exact list walks the route's own entries.
    const std::vector<int16_t> &routesChecking(int kind, int number) const;
    // The same for the activation elements (set A), every kind of element.
    const std::vector<int16_t> &routesActivating(int kind, int number) const;
    // The routes with an entry in the check list or the activation set, ascending (by the
    // entries' route numbers): no other route can reserve, set or hold anything.
    const std::vector<int16_t> &routesWithEntries() const { return m_withEntries; }
    // The blocks some route's check list names, ascending.
    const std::vector<int16_t> &checkedBlocks() const { return m_checkedBlocks; }
    // The signals of a type (1 and up), and the blocks some signal names, ascending.
    const std::vector<int> &signalsInUse() const { return m_signalsInUse; }
    const std::vector<int> &blocksWithSignals() const { return m_blocksWithSignals; }
    // Every signal that names the block as its block or second block, whichever way its turnout
    // lies, ascending.
    const std::vector<int> &signalsNamingBlock(int block) const;
    // Every signal that reads turnout t to choose its block (types 1..5), ascending.
    const std::vector<int> &signalsReadingTurnout(int turnout) const;

    // Whether these links were built from the layout's tables as they stand now.
    bool builtFrom(const Layout &layout, uint64_t version) const;
    // Whether both hold the same lists.
    bool sameLists(const LayoutLinks &other) const;

private:
    // Per kind (block, turnout, signal, and the others of the activation set), per number.
    using Lists = std::vector<std::vector<int16_t>>;
    static const std::vector<int16_t> &listOf(const std::vector<Lists> &byKind, int kind, int number);

    std::vector<Lists> m_checking;
    std::vector<Lists> m_activating;
    std::vector<int16_t> m_withEntries;
    std::vector<int16_t> m_checkedBlocks;
    std::vector<int> m_signalsInUse;
    std::vector<int> m_blocksWithSignals;
    std::vector<std::vector<int>> m_namingBlock;
    std::vector<std::vector<int>> m_readingTurnout;
    // What they were built from: the tables' storage and sizes, and the layout's version.
    const void *m_routes = nullptr, *m_checks = nullptr, *m_elements = nullptr, *m_signals = nullptr;
    size_t m_routeCount = 0, m_checkCount = 0, m_elementCount = 0, m_signalCount = 0;
    uint64_t m_version = 0;
};

// The layout's links, built anew when its tables changed since the last call.
const LayoutLinks &layoutLinks(const Layout &layout);

} // namespace diagram
