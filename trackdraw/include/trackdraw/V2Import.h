#pragma once

#include "common/AtomicFile.h"
#include "common/Log.h"
#include "diagram/Layout.h"

#include <string>
#include <string_view>

// Diagrams of the older format ("Gleisbild V2"): records without bus lines, drawn on
// separate screen pages. The import places every old page on the large sheet, gives each
// element kind the bus line chosen for it and reads the result as a current diagram.
namespace trackdraw {

// The import settings of the page dialog, kept for the program's run.
struct ImportSettings {
    int pageWidth = 188;    // cells of one old page
    int pageHeight = 104;
    int blockBus = 0;
    int turnoutBus = 0;
    int signalBus = 0;
    int buttonBus = 0;
};

// Columns and rows of pages that sheet page format 1..7 lays out.
struct PageGrid {
    int columns = 0;
    int rows = 0;
    int pages() const { return columns * rows; }
};
PageGrid importPageGrid(int pageFormat);

struct ImportPageOffset {
    int dx = 0;   // cells
    int dy = 0;
};
// Where old page 1.. lands on the sheet: pages past the last row stay in the last row and
// run on to the right.
ImportPageOffset GetImportPageOffset(int page, int pageFormat, const ImportSettings &settings);

// Reads an old diagram's bytes into the layout (cleared by the caller), then rebuilds
// nothing: the caller builds the address index. Records whose number or page lies outside
// their table are skipped with a log line naming file and line. Returns the records skipped.
int ReadV2LayoutFile(std::string_view bytes, const std::string &name, const ImportSettings &settings,
                     int pageFormat, diagram::Layout &layout, common::LogSink &log);

// The current diagram an import saves to: the folder, "Stellwerk/", the old file name
// upper-cased with ".BWS" replaced by "_V3.BWS".
std::string v2ImportTargetPath(const std::string &dataFolder, const std::string &oldPath);

// One route-file line in the current form: the bus field of an SX-bit element or condition
// becomes the bus line of its letter; a deactivation condition's key moves down by 12.
std::string ConvertV2RouteLine(const std::string &line, const ImportSettings &settings);
// Converts the old route file into the new one, replaced whole.
common::WriteResult ConvertV2RouteFile(const std::string &oldRouteFile, const std::string &newRouteFile,
                                       const ImportSettings &settings);

} // namespace trackdraw
