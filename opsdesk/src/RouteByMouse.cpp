/*
 * Turns two mouse clicks on blocks into commands for the worker: the first picks a start block and
 * collects the routes that begin there, the second picks among them the one that ends at the
 * clicked block. A locomotive chosen beforehand through chooseLoco or chooseLocoOfBlock changes
 * the second click from a plain route request into an assignment followed by an automatic run.
 * Both choices live in members with a deadline each, counted in milliseconds from the caller's
 * now, so the calls must share one clock.
 */
#include "opsdesk/RouteByMouse.h"

#include "common/Val.h"

#include <algorithm>

namespace opsdesk {

namespace {
bool isSet(int state) { return state == 5 || state == 6; }
} // namespace

RouteByMouse::Outcome RouteByMouse::blockClicked(const diagram::Layout &layout, const common::LanguageTexts &texts,
                                                 int block, int64_t now, int seconds)
{
    Outcome out;
    if (block < 1 || block > diagram::BlockCount)
        return out;
    const int routeCount = int(layout.routes.size());

    if (startPending(now)) {
        // Routes count from 1, so entry 0 is passed over. A click that matches no collected route
        // returns no commands and leaves the start choice as it was.
        for (int r = 1; r < routeCount; ++r) {
            const diagram::Route &route = layout.routes[size_t(r)];
            if (route.lastBlock != block ||
                std::find(m_startRoutes.begin(), m_startRoutes.end(), r) == m_startRoutes.end())
                continue;
            if (isSet(route.state)) {
                out.commands.push_back(WorkerCommand{cmd::RequestRoute, r, 0});
            } else if (route.state == 0 && !locoChosen(now)) {
                out.commands.push_back(WorkerCommand{cmd::RequestRoute, r, 1});
            } else if (route.state == 0) {
                WorkerCommand assign{cmd::AssignRouteLoco, r};
                assign.s2 = m_loco;
                WorkerCommand run{cmd::AutoRunToTarget, r, block};
                run.s2 = m_loco;
                // One run uses up the choice, so the name is copied into both commands before it
                // is cleared.
                m_loco.clear();
                m_locoDeadline = 0;
                out.commands.push_back(assign);
                out.commands.push_back(run);
            } else {
                continue;   // a route in passage is left alone
            }
            m_deadline = 0;
            m_startBlock = 0;
            break;
        }
        return out;
    }

    m_startRoutes.clear();
    bool any = false;
    for (int r = 1; r < routeCount; ++r) {
        const diagram::Route &route = layout.routes[size_t(r)];
        if (route.firstBlock != block)
            continue;
        any = true;
        m_deadline = now + int64_t(seconds) * 1000;
        m_startBlock = block;
        // A route without an end block still opens the start choice, but as no second click can
        // pick it, it is neither collected nor logged.
        if (route.lastBlock != 0) {
            out.logLines.push_back(texts.uiText(550) + " " + common::zeroPadded(block, 3) + " " + texts.uiText(553) + " " +
                                   common::zeroPadded(r, 3) + ". " + texts.uiText(551) + " " + common::zeroPadded(route.lastBlock, 3));
            m_startRoutes.push_back(r);
        }
    }
    if (!any)
        out.logLines.push_back(texts.uiText(202) + " " + common::zeroPadded(block, 3) + " " + texts.uiText(552));
    return out;
}

std::string RouteByMouse::chooseLoco(const common::LanguageTexts &texts, const std::string &name, int64_t now,
                                     int seconds)
{
    if (name.find_first_not_of(' ') == std::string::npos)
        return {};
    m_loco = name;
    // With seconds = 10 this deadline lies 15000 ms ahead, against 10000 ms for a start block.
    m_locoDeadline = now + int64_t(seconds) * 1500;
    return texts.uiText(633) + name + texts.uiText(634);
}

std::string RouteByMouse::chooseLocoOfBlock(const diagram::Layout &layout, const common::LanguageTexts &texts,
                                            int block, int64_t now, int seconds)
{
    if (block < 1 || block > diagram::BlockCount)
        return {};
    const diagram::Block &b = layout.blocks[size_t(block)];
    // The occupant goes before the requester; if both are empty, chooseLoco returns an empty text
    // and keeps the earlier choice.
    const std::string &name = !b.occupantLoco.empty() ? b.occupantLoco : b.requestLoco;
    return chooseLoco(texts, name, now, seconds);
}

} // namespace opsdesk
