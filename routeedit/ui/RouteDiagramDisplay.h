#pragma once

#include "diagram/Layout.h"

#include <QImage>

#include <map>
#include <string>

namespace routeedit {

class RouteCanvasWindow;

// A route drawn on the canvas: every element in the state the route gives it, and back
// in its idle look when another route is shown. The state fields changed for the
// display (turnout positions, aspects, button and LED states, display texts) are not
// saved anywhere.
class RouteDiagramDisplay {
public:
    RouteDiagramDisplay(diagram::Layout &layout, RouteCanvasWindow &canvas);

    // Draws the shown route idle, then the route's run of the set; with centre set the
    // view is centred on the first element drawn (sections are drawn first).
    void show(int route, int set, bool centre);
    // Forgets the shown route before the diagram is drawn anew: the text displays get
    // their own texts back.
    void forget();
    // Forgets the shown route of a diagram that was replaced.
    void reset();
    void drawElementIdle(int kind, int number);

    int shownRoute() const { return m_shownRoute; }
    int shownSet() const { return m_shownSet; }

    // The red rings around a turnout offered with a section, and taking them away.
    void markTurnout(int turnout);
    void unmarkTurnout();

private:
    void drawElement(const diagram::RouteElement &e, bool &armed);
    void drawButtonFace(int button, int dx, bool on, bool crossed);
    void centre(bool &armed, int x, int y);
    bool firstPointOf(int kind, int number, int &x, int &y) const;

    diagram::Layout &m_layout;
    RouteCanvasWindow &m_canvas;
    int m_shownRoute = 0;
    int m_shownSet = 0;
    std::map<int, std::string> m_savedDisplayTexts; // a display's own text while a route shows its own
    QImage m_markSaved;
    int m_markX = 0, m_markY = 0;
};

} // namespace routeedit
