#pragma once

#include "common/Log.h"
#include "diagram/LayoutFiles.h"
#include "diagram/Layout.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace schededit {

// The track diagram and its routes as the timetable editor reads them: for picking objects
// in the layout view, for the route menu of the grid and for the bus the import gives its
// SX address lines. Nothing is ever written back.
class EditorLayout {
public:
    EditorLayout();

    // Reads the diagram and its route file through the shared readers into a fresh model.
    // A diagram that cannot be read changes nothing and returns its reason.
    diagram::ReadResult open(const std::string &path, common::LogSink &log);

    bool loaded() const { return m_loaded; }
    const std::string &path() const { return m_path; }
    diagram::Layout &layout() { return *m_layout; }
    const diagram::Layout &layout() const { return *m_layout; }
    // The bus line of the last turnout read; 1 until a diagram with turnouts was read.
    int defaultBusLine() const { return m_defaultBusLine; }
    // One entry per route with activation elements, ascending: the number in three digits
    // and, for a named route, two blanks and the name.
    const std::vector<std::pair<int, std::string>> &routeNames() const { return m_routeNames; }

private:
    std::unique_ptr<diagram::Layout> m_layout;
    std::string m_path;
    bool m_loaded = false;
    int m_defaultBusLine = 1;
    std::vector<std::pair<int, std::string>> m_routeNames;
};

} // namespace schededit
