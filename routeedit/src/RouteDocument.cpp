/*
 * Holds one open track diagram in memory and edits the routes in it. Opening loads the layout and
 * derives the route file's path from the diagram's path; saving writes the route file only. The
 * setters raise the shared modified flag only on a real change, and a successful open or save
 * lowers it.
 */
#include "routeedit/RouteDocument.h"

#include "common/RecoveryCopy.h"

#include <filesystem>

#include "routeedit/RouteInputLimits.h"

#include <algorithm>

namespace routeedit {

namespace {
bool isRoute(int route)
{
    return route >= kFirstRoute && route <= kLastRoute;
}
} // namespace

RouteDocument::RouteDocument() : m_layout(std::make_unique<diagram::Layout>()) {}

diagram::ReadResult RouteDocument::open(const std::string &diagramPath, common::LogSink &log)
{
    diagram::ReadResult result = diagram::openLayout(diagramPath, *m_layout, log, diagram::RouteTimeUnit::Tenths);
    // With these two statuses the paths and the flag keep their earlier values. Every other status
    // counts as opened, and the caller reads the details from the result.
    if (result.status == diagram::ReadStatus::NotLayoutFile || result.status == diagram::ReadStatus::Unreadable)
        return result;
    m_diagramPath = diagramPath;
    m_routeFilePath = diagram::routeFilePath(diagramPath);
    m_modified = false;
    return result;
}

common::WriteResult RouteDocument::save(const std::function<bool(const std::string &error)> &continueWithoutBackup)
{
    if (m_routeFilePath.empty())
        return {false, "No track diagram is open."};
    common::WriteResult result =
        diagram::writeRouteFile(m_routeFilePath, *m_layout, diagram::RouteTimeUnit::Tenths, continueWithoutBackup);
    if (result.ok)
        m_modified = false;
    return result;
}

common::WriteResult RouteDocument::keepRecoveryCopy(std::string &copyPath) const
{
    if (m_routeFilePath.empty())
        return {false, "No track diagram is open."};
    std::error_code ec;
    // The copy's name is derived from the absolute path. The modified flag stays as it is, because
    // the route file itself has not been written.
    copyPath = common::recoveryCopyPath(std::filesystem::absolute(m_routeFilePath, ec).string());
    return common::writeFileAtomic(copyPath, diagram::encodeRouteFile(*m_layout, diagram::RouteTimeUnit::Tenths));
}

diagram::ReadResult RouteDocument::takeRecoveryCopy(const std::string &copyPath, common::LogSink &log)
{
    const diagram::ReadResult read = diagram::readRouteFile(copyPath, *m_layout, log, diagram::RouteTimeUnit::Tenths);
    // What the layout holds now came from the copy, so it still has to be saved to the route file.
    m_modified = true;
    return read;
}

bool RouteDocument::setRouteName(int route, const std::string &name)
{
    if (!isRoute(route))
        return false;
    // The name is limited before it is compared, so a name that differs only in what the limit
    // removes counts as unchanged.
    std::string limited = limitRouteName(name);
    std::string &stored = m_layout->routes[size_t(route)].name;
    if (stored == limited)
        return false;
    stored = std::move(limited);
    m_modified = true;
    return true;
}

bool RouteDocument::setRouteTime(int route, int tenths)
{
    if (!isRoute(route))
        return false;
    const int32_t time = std::clamp(tenths, kTimeMin, kTimeMax);
    int32_t &stored = m_layout->routes[size_t(route)].time;
    if (stored == time)
        return false;
    stored = time;
    m_modified = true;
    return true;
}

bool RouteDocument::setRouteFlag(int route, bool flag)
{
    if (!isRoute(route))
        return false;
    int8_t &stored = m_layout->routes[size_t(route)].shuntingFlag;
    // Compared as yes or no: a stored value of 5 already counts as set and is not rewritten to 1.
    if ((stored != 0) == flag)
        return false;
    stored = flag ? 1 : 0;
    m_modified = true;
    return true;
}

bool RouteDocument::hasActivationElements(int route) const
{
    return isRoute(route) && m_layout->routes[size_t(route)].firstActivationElement != 0;
}

int RouteDocument::elementCount(int route, int set) const
{
    if (!isRoute(route))
        return 0;
    const diagram::Route &r = m_layout->routes[size_t(route)];
    const auto &list = set == 0 ? m_layout->activationElements : m_layout->deactivationElements;
    int32_t first = set == 0 ? r.firstActivationElement : r.firstDeactivationElement;
    int count = 0;
    // The stored link counts from 1 and 0 means no elements, hence the jump to the list's end.
    // With first = 4 and the route at indexes 3 and 4, the count is 2.
    for (size_t i = first > 0 ? size_t(first - 1) : list.size(); i < list.size() && list[i].route == route; ++i)
        ++count;
    return count;
}

} // namespace routeedit
