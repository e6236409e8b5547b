// Every field and dialog that shows a route's stored values, gone through on every route
// with nothing edited and closed with OK every way the user does so (the OK button, Return in
// each field reached with Tab, Tab through to Return; the keys go through the X server), writes
// back what it showed: the route file saved afterwards is the file it was read from, byte for
// byte.
#include "RouteEditFixture.h"

#include "common/ui/ReadReportTestSupport.h"
#include "common/ui/RealInput.h"
#include "common/ui/StoredValuesInput.h"
#include "common/ui/StoredValuesTestSupport.h"
#include "routeedit/RouteEditing.h"
#include "routeedit/RouteEntry.h"

#include <set>

using namespace routeedit;
using namespace routeedit::test;
namespace fs = std::filesystem;

namespace {

// The route dialogs name their OK button "entryOk".
void okWhenOpen(QStringList &faults, const QString &what)
{
    common::ui::test::okWhenOpen(faults, what, QStringLiteral("entryOk"));
}

// Chooses every route by its number, presses Return in each of its fields, closes its
// conditions with OK, on both sets.
QStringList okEveryRoute(RouteEditController &e)
{
    QStringList faults;
    const diagram::Layout &layout = e.document().layout();
    std::set<int> routes;
    for (int r = 1; r < int(layout.routes.size()); ++r)
        if (!layout.routes[size_t(r)].name.empty() || layout.routes[size_t(r)].time != 0)
            routes.insert(r);
    for (const auto *list : {&layout.activationElements, &layout.deactivationElements})
        for (const diagram::RouteElement &element : *list)
            routes.insert(element.route);
    RouteEditWindow *window = e.mainWindow();
    std::set<int> keysTried;
    for (int route : routes) {
        window->routeSelector()->setEditText(QString::number(route));
        if (e.currentRoute() != route) {
            faults << QStringLiteral("route %1: not chosen").arg(route);
            continue;
        }
        // Return in every field of the window (the route's number, name, time, conditions),
        // on the first route (the fields are the same on every route).
        if (route == *routes.begin())
            faults << common::ui::test::returnInEveryField(window->centralWidget(), window->nameField(),
                                                           QStringLiteral("route %1").arg(route));
        for (int set : {0, 1}) {
            window->sets()->setCurrentIndex(set);
            std::vector<diagram::RouteTrigger> stored;
            for (const diagram::RouteTrigger &c : setTriggers(e.document().layout(), set))
                if (c.route == route)
                    stored.push_back(c);
            for (const diagram::RouteTrigger &c : stored) {
                QComboBox *row = window->triggerRow(set, c.key);
                int index = -1;
                for (int i = 0; row && i < row->count() && index < 0; ++i)
                    if (triggerKindOfEntry(row->itemData(i).toInt()) == c.kind)
                        index = i;
                const QString what = QStringLiteral("route %1 set %2 key %3").arg(route).arg(set).arg(c.key);
                if (index < 0) {
                    faults << what + QStringLiteral(": no entry for its kind");
                    continue;
                }
                // Every way of closing with OK on the first condition of each kind, the button
                // on the others.
                if (keysTried.insert(c.kind).second) {
                    faults << common::ui::test::okEveryWay(what, [&] { Q_EMIT row->activated(index); },
                                                           QStringLiteral("entryOk"));
                } else {
                    okWhenOpen(faults, what);
                    Q_EMIT row->activated(index);
                }
            }
        }
        window->sets()->setCurrentIndex(0);
    }
    return faults;
}

} // namespace

// On the demo's routes and on a route file whose names and texts fill their columns, with
// the characters of the code page, going through every route changes no byte.
class StoredRouteValues : public RouteEditStart, public ::testing::WithParamInterface<int> {};

TEST_P(StoredRouteValues, EveryRouteGoneThroughWithNothingEditedKeepsTheFileByteForByte)
{
    prompts.editEntry = nullptr;   // the element dialog itself
    const std::string source =
        common::ui::test::storedValuesSources(KV_DEMO_DIR, "Demo.FS", "routeedit/ui/tests/data/StoredValues.FS")
            .at(size_t(GetParam()));
    fs::copy_file(source, file("Demo.FS"), fs::copy_options::overwrite_existing);
    RouteEditController &e = start();
    if (QDialog *report = common::ui::test::shownReadReport())
        delete report;
    ASSERT_TRUE(common::ui::test::showFocused(*e.mainWindow()));
    messages.clear();
    const QStringList faults = okEveryRoute(e);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_FALSE(e.document().modified());
    e.document().setModified();
    e.command(CmdSave);
    EXPECT_EQ(bytesOf(file("Demo.FS")), bytesOf(source));
}

// The demo (0) and the file at the columns' limits (1).
INSTANTIATE_TEST_SUITE_P(RouteFiles, StoredRouteValues, ::testing::Range(0, 2));
