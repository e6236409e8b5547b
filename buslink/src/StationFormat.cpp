/*
 * Turns a system format code into its name; unlisted codes such as 1 or 3 give an empty string.
 */
#include "buslink/BusLink.h"

namespace buslink {

std::string stationSystemFormatName(int code)
{
    switch (code) {
    case 0: return "SX1";
    case 2: return "SX1+SX2";
    case 4: return "SX1+SX2+DCC";
    case 5: return "SX1+SX2+MM";
    case 6: return "DCC";
    case 7: return "MM";
    case 11: return "SX1+SX2+DCC+MM";
    default: return {};
    }
}

} // namespace buslink
