#include "EditorFixture.h"

#include "SectionTools.h"

#include <algorithm>
#include <map>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {
using SheetToolRoutes = Editor;
}

// Every tool gets every event of the sheet once: a tool offered an event twice would run
// its handler twice for one click, move or key.
TEST_F(SheetToolRoutes, EachToolIsOfferedEachKindOfEventOnce)
{
    EditorController &e = start();
    const SheetToolRoute &tools = e.sheetTools();
    ASSERT_EQ(tools.size(), 8u);
    const struct {
        const char *what;
        SheetEvent event;
    } events[] = {{"left click", SheetEvent::LeftClick},
                  {"other click", SheetEvent::OtherClick},
                  {"pointer move", SheetEvent::MouseMove},
                  {"key", SheetEvent::Key}};
    for (const auto &ev : events) {
        SCOPED_TRACE(ev.what);
        std::map<const SheetTool *, int> offered;
        for (const SheetTool *tool : e.sheetToolRoute(ev.event))
            ++offered[tool];
        for (const SheetTool *tool : tools)
            EXPECT_EQ(offered[tool], 1);
        for (const auto &[tool, times] : offered)
            EXPECT_EQ(times, 1);
    }
    // The section commands come first: they note every pointer move, also while idle.
    EXPECT_EQ(e.sheetToolRoute(SheetEvent::MouseMove).front(), e.sectionTools());
}
