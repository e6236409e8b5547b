#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The page-format table: seven surface sizes of two by two up to five by five screen
// pages, the page origins of the format in use and the scroll position that the
// diagram view was last given.
namespace diagram {

struct PageFormat {
    int32_t pagesAcross = 0;
    int32_t pagesDown = 0;
    int32_t width = 0;  // surface width in pixels
    int32_t height = 0; // surface height in pixels
};

struct PageOrigin {
    int32_t x = 0;
    int32_t y = 0;
};

constexpr int PageFormatRows = 7;
constexpr int DeskPageFormat = 7;
constexpr int MaxPageWidth = 1280;
constexpr int MaxPageHeight = 1024;

// Arrow key codes as the shell passes them.
constexpr int KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40;

class PageFormatTable {
public:
    // Fills rows 1..7 from the screen size (each side capped) and builds the page
    // origins and scroll limits of the current format (1..7; others become 7).
    void BuildPageFormatTable(int screenWidth, int screenHeight, int currentFormat = DeskPageFormat);

    // Row 1..7; any other number gives the current row.
    const PageFormat &row(int format) const;
    const PageFormat &current() const { return row(m_current); }
    int currentFormat() const { return m_current; }
    int pageWidth() const { return m_pageWidth; }
    int pageHeight() const { return m_pageHeight; }
    int PageCount() const { return int(m_origins.size()); }
    const std::vector<PageOrigin> &pageOrigins() const { return m_origins; }
    int scrollLimitX() const { return m_limitX; }
    int scrollLimitY() const { return m_limitY; }
    int scrollX() const { return m_scrollX; }
    int scrollY() const { return m_scrollY; }

    // Makes the origin of page 1..PageCount the scroll position; false (nothing
    // changed) for any other page.
    bool ScrollToPage(int page);
    // Moves the scroll position by step for an arrow key, within 0 and the limits;
    // false for other keys.
    bool ScrollDiagramByKey(int key, int step);

private:
    std::array<PageFormat, PageFormatRows + 1> m_rows{};
    std::vector<PageOrigin> m_origins;
    int m_current = DeskPageFormat;
    int m_pageWidth = 0, m_pageHeight = 0;
    int m_limitX = 0, m_limitY = 0;
    int m_scrollX = 0, m_scrollY = 0;
};

// The status-bar text of a page: text29 + " " + page + " " + text30 + " " + count.
std::string pageStatusText(const std::string &text29, int page, const std::string &text30, int pageCount);
// The page pop-up menu's item text: text29 + " " + the page in two digits.
std::string pageMenuText(const std::string &text29, int page);

// The pop-up menus over the status bar, by menu number with their items: 366 the pages,
// 393 the network server, 397, 395 and 404. uiText gives a UI text by number.
struct StatusMenuItem {
    int item = 0;
    std::string text;
};
struct StatusMenu {
    int menu = 0;
    std::vector<StatusMenuItem> items;
};
std::vector<StatusMenu> BuildStatusBarMenus(const std::function<std::string(int)> &uiText, int pageCount,
                                            bool serverRunning, const std::string &hostName, int serverPort);

} // namespace diagram
