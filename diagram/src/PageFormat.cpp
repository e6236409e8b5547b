/*
 * Divides a scrollable diagram area into screen-sized pages and builds the texts and menus of the
 * status bar. BuildPageFormatTable must run first: it derives the page origins and scroll limits
 * that ScrollToPage and ScrollDiagramByKey use to move the shared scroll position. The free
 * functions below keep no state and take their wording from the caller.
 */
#include "diagram/PageFormat.h"

#include <algorithm>
#include <cstdio>

namespace diagram {

namespace {
// Pages across and down, indexed by format number. Formats count from 1, so row 0 is a filler.
constexpr std::array<std::array<int, 2>, PageFormatRows + 1> PageCounts{{
    {0, 0}, {2, 2}, {3, 2}, {3, 3}, {4, 3}, {4, 4}, {5, 4}, {5, 5},
}};
}

void PageFormatTable::BuildPageFormatTable(int screenWidth, int screenHeight, int currentFormat)
{
    m_current = (currentFormat >= 1 && currentFormat <= PageFormatRows) ? currentFormat : DeskPageFormat;
    m_pageWidth = std::clamp(screenWidth, 0, MaxPageWidth);
    m_pageHeight = std::clamp(screenHeight, 0, MaxPageHeight);
    for (int f = 1; f <= PageFormatRows; ++f) {
        PageFormat &r = m_rows[size_t(f)];
        r.pagesAcross = PageCounts[size_t(f)][0];
        r.pagesDown = PageCounts[size_t(f)][1];
        r.width = m_pageWidth * r.pagesAcross;
        r.height = m_pageHeight * r.pagesDown;
    }
    const PageFormat &cur = m_rows[size_t(m_current)];
    m_origins.clear();
    // Pages are numbered row by row. In a 3 by 3 format page 5 is origin 4, the second column of
    // the second row.
    for (int row = 0; row < cur.pagesDown; ++row)
        for (int col = 0; col < cur.pagesAcross; ++col)
            m_origins.push_back({col * m_pageWidth, row * m_pageHeight});
    // The furthest scroll position still shows a full page: 3 pages of width 1000 give a limit of
    // 2000.
    m_limitX = (cur.pagesAcross - 1) * m_pageWidth;
    m_limitY = (cur.pagesDown - 1) * m_pageHeight;
}

const PageFormat &PageFormatTable::row(int format) const
{
    if (format < 1 || format > PageFormatRows)
        format = m_current;
    return m_rows[size_t(format)];
}

bool PageFormatTable::ScrollToPage(int page)
{
    if (page < 1 || page > PageCount())
        return false;
    m_scrollX = m_origins[size_t(page - 1)].x;
    m_scrollY = m_origins[size_t(page - 1)].y;
    return true;
}

// Returns true for an arrow key even when the position is already at its limit. Each direction is
// clamped just on the side it moves towards, so step must not be negative.
bool PageFormatTable::ScrollDiagramByKey(int key, int step)
{
    switch (key) {
    case KeyLeft: m_scrollX = std::max(0, m_scrollX - step); return true;
    case KeyUp: m_scrollY = std::max(0, m_scrollY - step); return true;
    case KeyRight: m_scrollX = std::min(m_limitX, m_scrollX + step); return true;
    case KeyDown: m_scrollY = std::min(m_limitY, m_scrollY + step); return true;
    default: return false;
    }
}

std::string pageStatusText(const std::string &text29, int page, const std::string &text30, int pageCount)
{
    return text29 + " " + std::to_string(page) + " " + text30 + " " + std::to_string(pageCount);
}

std::string pageMenuText(const std::string &text29, int page)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", page);
    return text29 + " " + digits;
}

std::vector<StatusMenu> BuildStatusBarMenus(const std::function<std::string(int)> &uiText, int pageCount,
                                            bool serverRunning, const std::string &hostName, int serverPort)
{
    std::vector<StatusMenu> menus;
    StatusMenu pages{366, {}};
    // Page items take the ids after 366, so 25 pages end at 391. The next menu starts at 393,
    // which leaves room for at most 26 pages.
    for (int page = 1; page <= pageCount; ++page)
        pages.items.push_back({366 + page, pageMenuText(uiText(29), page)});
    menus.push_back(std::move(pages));
    const std::string server = serverRunning
                                   ? uiText(560) + hostName + uiText(561) + std::to_string(serverPort)
                                   : uiText(562);
    menus.push_back({393, {{394, server}}});
    StatusMenu five{397, {}};
    // Ids 398 to 402 pair with texts 566 to 570.
    for (int k = 0; k < 5; ++k)
        five.items.push_back({398 + k, uiText(566 + k)});
    menus.push_back(std::move(five));
    menus.push_back({395, {{396, uiText(571)}}});
    menus.push_back({404, {{405, uiText(572)}}});
    return menus;
}

} // namespace diagram
