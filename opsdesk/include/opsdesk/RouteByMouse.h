#pragma once

#include "common/LanguageTexts.h"
#include "diagram/Layout.h"
#include "opsdesk/WorkerCommand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace opsdesk {

// Setting routes with the mouse: a click on a block that routes start from makes it the
// pending start block for a while; a click on the target block of one of those routes
// then sets the route, or releases it when it is set. A loco chosen beforehand (right
// click on a block) makes it an automatic run to the target instead.
class RouteByMouse {
public:
    struct Outcome {
        std::vector<std::string> logLines;        // for the operation log
        std::vector<WorkerCommand> commands;      // for the worker, in order
    };

    // A left click on block `block` at time now (ms); seconds is the "Zeit" setting.
    Outcome blockClicked(const diagram::Layout &layout, const common::LanguageTexts &texts, int block,
                         int64_t now, int seconds);

    // A right click on a block: the loco standing in it, else the one that requested it,
    // becomes the chosen loco. Returns the log line, empty when the block has no loco.
    std::string chooseLocoOfBlock(const diagram::Layout &layout, const common::LanguageTexts &texts, int block,
                                  int64_t now, int seconds);
    // Chooses a loco by name (from a throttle); empty names choose nothing.
    std::string chooseLoco(const common::LanguageTexts &texts, const std::string &name, int64_t now, int seconds);

    bool startPending(int64_t now) const { return m_startBlock != 0 && now < m_deadline; }
    bool locoChosen(int64_t now) const { return !m_loco.empty() && now < m_locoDeadline; }
    int startBlock() const { return m_startBlock; }
    const std::vector<int> &startRoutes() const { return m_startRoutes; }
    const std::string &chosenLoco() const { return m_loco; }

private:
    int m_startBlock = 0;
    int64_t m_deadline = 0;
    std::vector<int> m_startRoutes;
    std::string m_loco;
    int64_t m_locoDeadline = 0;
};


} // namespace opsdesk
