/*
 * Turns picture numbers into icons by way of one constant table, which pairs a number with the
 * name of a drawing and, for some buttons, with the number of a second drawing for the pressed
 * state. Both public functions use the same search of that table, so they agree on which numbers
 * exist. The numbering has gaps: 4 to 7, for example, have no row and count as unknown.
 */
#include "DeskIcons.h"

#include "common/ui/Pictures.h"

#include <algorithm>
#include <iterator>

namespace opsdesk {

namespace {

struct Picture {
    int number;
    const char *name;   // the file in resources/icons
    int pressed;        // picture shown while a toggle button is pressed, -1 = the same
};

const Picture kPictures[] = {
    // toolbar strip
    {2, "load-timetable", -1},
    {3, "open-diagram", -1},
    {8, "help", -1},
    {9, "quit", -1},
    {10, "power-off", 34},
    {11, "new-throttle", -1},
    {12, "bit-monitor", -1},
    {13, "timetable-off", 35},
    {14, "timetable-restart", -1},
    {15, "sequence-monitor", -1},
    {16, "address-usage", -1},
    {17, "route-trace", -1},
    {18, "runnable-sequences", -1},
    {19, "network-clients", -1},
    {20, "operation-log", -1},
    {21, "bus-log", -1},
    {22, "bus-monitor", -1},
    {23, "automatic-signals", -1},
    {24, "block-request", -1},
    {25, "reset-routes", -1},
    {26, "feedback-check", -1},
    {27, "set-route", -1},
    {28, "release-route", -1},
    {29, "automatic-routes", -1},
    {30, "display-entry", -1},
    {31, "multiple-traction", -1},
    {34, "power-on", -1},
    {35, "timetable-running", -1},
    {36, "settings", -1},
    {37, "emergency-stop", -1},
    {38, "clock", -1},
    // menu items without a toolbar button
    {67, "turnouts-straight", -1},
    {68, "turnouts-diverging", -1},
    {69, "turnouts-other-way", -1},
    {70, "signals-stop", -1},
    {71, "signals-clear", -1},
    {72, "signals-other-lamps", -1},
    {73, "timers", -1},
    {74, "flags", -1},
    {97, "timetable-window", -1},
    {623, "counters", -1},
    {630, "loco-list", -1},
    // status lamps
    {127, "lamp-pending", -1},
    {128, "lamp-answering", -1},
    {129, "lamp-opened", -1},
    {130, "lamp-failed", -1},
    {131, "lamp-dark", -1},
    {132, "lamp-dark", -1},
    // language flags
    {133, "flag-german", -1},
    {134, "flag-english", -1},
    {135, "flag-italian", -1},
    {136, "flag-french", -1},
};

// Searches the rows from the top, so of two rows with one number the first would win. The result
// points into the constant table and stays valid while the program runs; nullptr means there is no
// such row.
const Picture *findPicture(int number)
{
    const auto it = std::find_if(std::begin(kPictures), std::end(kPictures),
                                 [number](const Picture &pic) { return pic.number == number; });
    return it == std::end(kPictures) ? nullptr : &*it;
}

} // namespace

bool hasDeskPicture(int picture)
{
    return findPicture(picture) != nullptr;
}

QIcon deskIcon(int picture)
{
    const Picture *normal = findPicture(picture);
    if (!normal)
        return QIcon();
    // The pressed picture is itself a row of the table and is found by a second search. Picture 10
    // names 34, so the icon is made from "power-off" and "power-on". With -1, or a number that has
    // no row, the pressed name stays empty.
    const Picture *pressed = normal->pressed >= 0 ? findPicture(normal->pressed) : nullptr;
    return common::ui::pictureIcon(QLatin1String(normal->name), pressed ? QLatin1String(pressed->name) : QString());
}

} // namespace opsdesk
