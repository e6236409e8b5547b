#include "common/ui/FileDialog.h"

#include <gtest/gtest.h>

// The auto-load requester's filter: the kind's name as the program's language gives it, its
// two spellings of the extension, then all files.
TEST(FileDialog, LayoutFileFilterNamesTheKindInTheGivenWords)
{
    struct Case {
        bool diagram;
        const char *diagramName, *timetableName, *filter;
    };
    const Case cases[] = {
        {true, "Gleisbild", "Fahrplan", "Gleisbild (*.bws *.BWS);;* (*)"},
        {false, "Gleisbild", "Fahrplan", "Fahrplan (*.fp3 *.FP3);;* (*)"},
        {true, "Schéma des voies", "Horaire", "Schéma des voies (*.bws *.BWS);;* (*)"},
        {false, "Track diagram", "Timetable", "Timetable (*.fp3 *.FP3);;* (*)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(common::ui::layoutFileFilter(c.diagram, QString::fromUtf8(c.diagramName),
                                               QString::fromUtf8(c.timetableName))
                      .toStdString(),
                  c.filter);
}
