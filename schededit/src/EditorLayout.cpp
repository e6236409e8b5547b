#include "schededit/EditorLayout.h"

namespace schededit {

EditorLayout::EditorLayout() : m_layout(std::make_unique<diagram::Layout>()) {}

diagram::ReadResult EditorLayout::open(const std::string &path, common::LogSink &log)
{
    // Read into a model of its own, so that a failure leaves the loaded one whole.
    auto fresh = std::make_unique<diagram::Layout>();
    diagram::ReadResult result = diagram::openLayout(path, *fresh, log, diagram::RouteTimeUnit::Tenths);
    if (!result.ok())
        return result;
    // The model stays the same object: the layout view draws and picks from it.
    *m_layout = std::move(*fresh);
    m_path = path;
    m_loaded = true;
    if (result.lastTurnoutBusLine >= 0)
        m_defaultBusLine = result.lastTurnoutBusLine;
    m_routeNames = diagram::routeSelectionEntries(*m_layout);
    return result;
}

} // namespace schededit
