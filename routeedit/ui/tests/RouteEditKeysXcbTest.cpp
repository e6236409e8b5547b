// routeedit's keys as the X server delivers them to whichever of its windows has the focus.
#include "RouteEditFixture.h"

#include "common/ui/RealInput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace routeedit;
using namespace routeedit::test;
namespace input = common::ui::test;

// F1 opens the help from both windows and from every kind of field of the main window, also
// while a drop-down list is open.
TEST_F(RouteEditStart, F1OpensTheHelpFromEveryWindowAndField)
{
    RouteEditController &e = start();
    RouteEditWindow &w = *e.mainWindow();
    struct Place {
        const char *name;
        QWidget *focus;
        bool dropDown;   // its list opened with Alt+Down
    };
    const std::vector<Place> places = {
        {"the route selector", w.routeSelector(), false},
        {"the route selector's list", w.routeSelector(), true},
        {"a condition row's list", w.triggerRow(0, 1), true},
        {"the name field", w.nameField(), false},
        {"the time field", w.timeField(), false},
        {"the element list", w.elementList(0), false},
        {"the diagram's window", e.canvasWindow(), false},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(input::showFocused(*p.focus->window()));
        p.focus->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(input::waitFor([&] { return p.focus == p.focus->window() || p.focus->hasFocus(); }));
        auto *box = qobject_cast<QComboBox *>(p.focus);
        if (p.dropDown) {
            ASSERT_TRUE(input::pressKeys(QStringLiteral("alt+Down")));
            ASSERT_TRUE(input::waitFor([&] { return box->view()->isVisible(); }));
        }
        helpOpened.clear();
        ASSERT_TRUE(input::pressKeys(QStringLiteral("F1")));
        EXPECT_TRUE(input::waitFor([&] { return !helpOpened.isEmpty(); }, 5000));
        if (p.dropDown) {
            ASSERT_TRUE(input::pressKeys(QStringLiteral("Escape")));
            ASSERT_TRUE(input::waitFor([&] { return !box->view()->isVisible(); }));
        }
    }
}
