#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "diagram/LayoutFiles.h"

#include <functional>
#include <memory>
#include <string>

// The route editor's document: one track diagram with its route file, the route set in
// memory (route times in tenths of a second) and whether it was changed since the last
// read or save.
namespace routeedit {

constexpr int kFirstRoute = 1;
constexpr int kLastRoute = 999;
constexpr int kTimeMin = 1;      // the time field's range, tenths of a second
constexpr int kTimeMax = 99;
constexpr int kTimeDefault = 2;

class RouteDocument {
public:
    RouteDocument();

    diagram::Layout &layout() { return *m_layout; }
    const diagram::Layout &layout() const { return *m_layout; }
    const std::string &diagramPath() const { return m_diagramPath; }
    const std::string &routeFilePath() const { return m_routeFilePath; }
    bool hasDiagram() const { return !m_diagramPath.empty(); }

    // Reads a diagram, its detector flags and its route file (found case-insensitively
    // beside it; created under the diagram's name with ".FS" when there is none). A file
    // that is not a track diagram of this version leaves the open document untouched and
    // comes back with its message. Clears the modified flag.
    diagram::ReadResult open(const std::string &diagramPath, common::LogSink &log);

    // Copies the old route file to its backup and writes the route set. When the backup
    // fails, continueWithoutBackup decides (see diagram::writeRouteFile). A failure keeps
    // the modified flag; success clears it.
    common::WriteResult save(const std::function<bool(const std::string &error)> &continueWithoutBackup);

    bool modified() const { return m_modified; }
    void setModified() { m_modified = true; }

    // Unsaved routes kept aside when the program is ended with nobody to ask: the route
    // set under the recovery name beside the route file (common::recoveryCopyPath); the
    // route file itself is not touched. The copy's path, or the write's failure.
    common::WriteResult keepRecoveryCopy(std::string &copyPath) const;
    // Takes a kept copy back into the open diagram's route set, which is then modified.
    diagram::ReadResult takeRecoveryCopy(const std::string &copyPath, common::LogSink &log);

    // Edits of a route's header; they do nothing for a route outside 1..999. A name is
    // cut to its first 40 characters (what the file keeps), a time is held in 1..99
    // tenths. Each returns whether the route changed.
    bool setRouteName(int route, const std::string &name);
    bool setRouteTime(int route, int tenths);
    bool setRouteFlag(int route, bool flag);

    // Whether route r (1..999) has elements in its activation set.
    bool hasActivationElements(int route) const;
    // The number of elements in the route's run of a set (0 activation, 1 deactivation):
    // from the route's first element of that set while the elements are the route's.
    int elementCount(int route, int set) const;

private:
    std::unique_ptr<diagram::Layout> m_layout;
    std::string m_diagramPath;
    std::string m_routeFilePath;
    bool m_modified = false;
};

} // namespace routeedit
