// The desk's editable value fields with the user's keys: its windows, the sequences' windows and
// the settings' device window. Return in a field reached with Tab (its text selected) keeps what
// the field shows; a typed value stays what was typed (or what its completion shows); and what
// the program takes from a field is what the field shows.
#include "BlockRequestWindow.h"
#include "DeskActions.h"
#include "DeskMainWindow.h"
#include "LocoNameWindow.h"
#include "RouteListWindow.h"
#include "SxMonitorWindow.h"
#include "ThrottleWindow.h"
#include "TimetableWindows.h"
#include "TractionWindow.h"

#include "buslink/RouteTrace.h"
#include "common/LanguageTexts.h"
#include "kvtest/ShippedDeskTexts.h"
#include "common/Val.h"
#include "common/ui/SettingsDialog.h"
#include "common/ui/StoredValuesInput.h"
#include "opsdesk/BlockInfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace opsdesk {
namespace DeskValueFieldsXcbTest {

namespace input = common::ui::test;
using automation::LocoNameWindow;
using automation::TimetableWindow;

// Loco names where one is the beginning of another, the shown one not the first.
const QStringList kLocoNames{QStringLiteral("BR 218"), QStringLiteral("V 100"), QStringLiteral("V 10"),
                             QStringLiteral("37"), QStringLiteral("370")};

// Builds the texts from the language file in the resource directory. The locator is set before the
// load so that the file name is looked up there. Callers declare the result ahead of their window,
// so it outlives the window.
common::LanguageTexts deskTexts()
{
    common::LanguageTexts texts("opsdesk");
    texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
    texts.LoadLanguageFile();
    return texts;
}

// The item counts of every combo box under root: a value typed or confirmed is never added.
QStringList itemCounts(const QWidget *root)
{
    QStringList counts;
    // The search goes through all levels of the widget tree but leaves out root itself. Lists
    // taken of the same unchanged window come in the same order, which lets compare() pair them by
    // index.
    for (const QComboBox *box : root->findChildren<QComboBox *>())
        counts << input::detail::nameOf(box) + QStringLiteral(": %1 items").arg(box->count());
    return counts;
}

// Puts two lists side by side and returns one line for each position where they differ. An empty
// result means they are equal, so callers can append it to their faults unconditionally.
QStringList compare(const QString &what, const QStringList &before, const QStringList &after)
{
    QStringList faults;
    // The loop runs to the longer length, and value() gives an empty string past the end. With two
    // entries before and three after, the third is reported as changed from "" instead of being
    // read out of range.
    for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i)
        if (before.value(i) != after.value(i))
            faults << what + QStringLiteral(": \"") + before.value(i) + QStringLiteral("\", then \"") + after.value(i) +
                          QStringLiteral("\"");
    return faults;
}

// Return in each of the fields in turn, each focused as Tab leaves it (its text selected); the
// window's fields show what they showed and no list grew.
QStringList returnInEach(QWidget &window, const QList<QWidget *> &fields, const QString &what)
{
    // Real keys go to the window that has the focus. Without it the Returns would land elsewhere
    // and the fields would look unchanged, so this ends as a fault.
    if (!input::showFocused(window))
        return {what + QStringLiteral(": the window takes no focus")};
    // Counted before the first Return. The helper below looks at the shown texts, while this list
    // reveals a confirmed value that was added to a box, say from 5 items to 6.
    const QStringList counts = itemCounts(&window);
    QStringList faults = input::returnInEach(&window, fields, what);
    faults << compare(what + QStringLiteral(" (lists)"), counts, itemCounts(&window));
    return faults;
}

// The field given the focus as Tab gives it (its text selected), the text typed and the keys
// pressed ("Return Tab", "Tab"); the field must then show `shows`.
QStringList typeInto(QComboBox *field, const QString &text, const QString &keys, const QString &shows,
                     const QString &what)
{
    const QString how = what + QStringLiteral(", \"") + text + QStringLiteral("\" typed, ") + keys;
    // Focus can arrive later than the call, so the wait below must succeed before anything is
    // typed; otherwise the first characters could go to the field focused before.
    field->setFocus(Qt::TabFocusReason);
    if (!input::waitFor([&] { return input::detail::focusedField() == field; }, 5000))
        return {how + QStringLiteral(": takes no focus")};
    // With the old text selected, the first typed character replaces it. Without the selection,
    // "3" typed into a field showing "7" would be added to it.
    input::detail::selectAsTabDoes(field);
    // The chain stops at the first step that fails, so keys are not pressed after text that did
    // not arrive, and lost input is reported as such and not as a wrong value.
    if (!input::typeText(text) ||
        !input::pressKeys(keys) || !input::settle())
        return {how + QStringLiteral(": input not delivered")};
    // The comparison is exact, including case and any completed part: "v 10" typed into a field
    // that completes to "V 100" must read "V 100" here.
    if (field->currentText() != shows)
        return {how + QStringLiteral(": shows \"") + field->currentText() + QStringLiteral("\", not \"") + shows +
                QStringLiteral("\"")};
    return {};
}

// ---- the rows: each builds its window with stored values, goes through it and compares what
// the program took with what the fields show.

QStringList sxMonitor()
{
    const common::LanguageTexts texts = deskTexts();
    SxMonitorWindow window(texts, nullptr);
    // A later report for a row overwrites the earlier one, so the map ends with what the program
    // last took. Rows that reported nothing have no entry.
    std::map<int, QString> taken;   // row: "line address" as last reported
    QObject::connect(&window, &SxMonitorWindow::rowEdited,
                     [&](int row, const QString &line, const QString &address) { taken[row] = line + ' ' + address; });
    window.showRow(1, {1, 33, 0});
    window.showRow(2, {0, 111, 0});
    window.showRow(3, {2, 7, 0});
    window.showRow(4, {0, 0, 0});
    QList<QWidget *> fields;
    // Each row gives its line field and then its address field, so the Returns go through the
    // table row by row, including rows that were given no values above.
    for (int row = 1; row <= SxMonitorWindow::kRows; ++row)
        fields << window.lineList(row) << window.addressList(row);
    QStringList faults = returnInEach(window, fields, QStringLiteral("SX monitor"));
    // 3 begins 30..39, 1 begins 10..19 and 100..111.
    faults << typeInto(window.addressList(3), QStringLiteral("3"), QStringLiteral("Return Tab"), QStringLiteral("3"),
                       QStringLiteral("SX monitor row 3"));
    // Here the field is left with Tab alone, without Return, and the typed line must still stand
    // as typed.
    faults << typeInto(window.lineList(2), QStringLiteral("1"), QStringLiteral("Tab"), QStringLiteral("1"),
                       QStringLiteral("SX monitor row 2"));
    // Compares the last report of a row with both of its fields as they stand after all the
    // typing, so a report made before a later change of the text shows up as a difference.
    for (const auto &[row, value] : taken) {
        const QString shown = window.lineList(row)->currentText() + ' ' + window.addressList(row)->currentText();
        if (value != shown)
            faults << QStringLiteral("SX monitor row %1 shows \"%2\" and watches \"%3\"").arg(row).arg(shown, value);
    }
    if (taken[3] != QStringLiteral("2 3"))
        faults << QStringLiteral("SX monitor row 3 watches \"") + taken[3] + QStringLiteral("\", not \"2 3\"");
    return faults;
}

QStringList throttle()
{
    ThrottleWindow window(
        1, [](int) { return std::string(); }, [](const std::string &) { return QString(); }, nullptr);
    window.setLocoNames(kLocoNames);
    // "37" is also the beginning of "370", so a completion triggered by Return on the untouched
    // field would show up as a changed name.
    window.setSettings("37", 5, false, false, false, false);
    QStringList chosen;
    QObject::connect(&window, &ThrottleWindow::locoChosen, [&](const QString &name) {
        chosen << name;
        window.setLocoField(name);   // as the desk does when it assigns the loco
    });
    QStringList faults = returnInEach(window, {window.locoBox()}, QStringLiteral("throttle"));
    // Checked before anything is typed: confirming an unedited field must not choose a loco, even
    // the one already shown.
    if (!chosen.isEmpty())
        faults << QStringLiteral("throttle: nothing edited, yet it took ") + chosen.join(QStringLiteral(", "));
    // "V 10" begins "V 100", which stands before it: the field offers "V 100" and takes it.
    faults << typeInto(window.locoBox(), QStringLiteral("V 10"), QStringLiteral("Return Tab"), QStringLiteral("V 100"),
                       QStringLiteral("throttle"));
    // When nothing was chosen the index is -1 and value() gives an empty text. That differs from
    // the shown "V 100", so a missing signal is reported without a separate test.
    if (chosen.value(chosen.size() - 1) != window.locoField())
        faults << QStringLiteral("throttle shows \"") + window.locoField() + QStringLiteral("\" and took \"") +
                      chosen.value(chosen.size() - 1) + QStringLiteral("\"");
    return faults;
}

QStringList traction()
{
    const common::LanguageTexts texts = deskTexts();
    TractionRecords initial{};
    // Box 0 of a set corresponds to loco1 and boxes 1 to 3 to loco[0] to loco[2]. Set 1 thus has
    // "37", "V 10", a gap and "370", with names that begin others in the list.
    initial[1].loco1 = "37";
    initial[1].loco = {"V 10", "", "370"};
    initial[2].loco1 = "V 100";
    std::vector<std::string> names;
    for (const QString &n : kLocoNames)
        names.push_back(n.toStdString());
    TractionWindow window(texts, names, initial);
    QList<QWidget *> fields;
    for (int set : {1, 2})
        for (int loco = 0; loco < 4; ++loco)
            fields << window.locoBox(set, loco);
    // Taken once more out here because the comparison inside returnInEach() ends before the
    // typing. This one spans both, so a name added by the typed "3" is found as well.
    const QStringList counts = itemCounts(&window);
    QStringList faults = returnInEach(window, fields, QStringLiteral("traction"));
    // "3" begins both "37" and "370". The one that stands first in the list, "37", is expected,
    // and it must come back below as loco[0] of set 2.
    faults << typeInto(window.locoBox(2, 1), QStringLiteral("3"), QStringLiteral("Return Tab"), QStringLiteral("37"),
                       QStringLiteral("traction set 2"));
    faults << compare(QStringLiteral("traction (lists)"), counts, itemCounts(&window));
    // Stays without a value until the signal comes, which tells an Apply that did nothing from one
    // that delivered blank records.
    std::optional<TractionRecords> applied;
    QObject::connect(&window, &TractionWindow::applied, [&](const TractionRecords &r) { applied = r; });
    // The window offers no accessor for this button here, so it is found by its text in the loaded
    // language. If no button bears that text, nothing is applied and the check below reports it.
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->text() == QString::fromStdString(texts.uiText(511)))
            b->click();
    if (!applied)
        return faults << QStringLiteral("traction: Apply gives nothing");
    // Pairs what was applied with what the boxes must show: four stored names that the Returns had
    // to leave alone, and the "37" completed in set 2.
    const std::vector<std::pair<std::string, QString>> takenShown{
        {(*applied)[1].loco1, QStringLiteral("37")},    {(*applied)[1].loco[0], QStringLiteral("V 10")},
        {(*applied)[1].loco[2], QStringLiteral("370")}, {(*applied)[2].loco1, QStringLiteral("V 100")},
        {(*applied)[2].loco[0], QStringLiteral("37")}};
    for (const auto &[taken, shown] : takenShown)
        if (QString::fromStdString(taken) != shown)
            faults << QStringLiteral("traction applies \"") + QString::fromStdString(taken) +
                          QStringLiteral("\" for \"") + shown + QStringLiteral("\"");
    return faults;
}

QStringList blockRequest()
{
    const common::LanguageTexts texts = deskTexts();
    common::WindowGeometryTable geometry;
    BlockRequestWindow window(texts, geometry);
    window.setLocoNames(kLocoNames);
    window.toggle(0, false, 5, QStringLiteral("Bf"));
    window.setLocoText(QStringLiteral("37"));
    QStringList faults = returnInEach(window, {window.locoField()}, QStringLiteral("block request"));
    // A marker that is no loco name, so the message can tell a request that was never made from
    // one made with a wrong or blank name.
    QString requested = QStringLiteral("(none)");
    QObject::connect(&window, &BlockRequestWindow::requestClicked,
                     [&](int, const QString &, const QString &loco, bool) { requested = loco; });
    // Runs the button's command directly. The signal was connected after the Returns, so the
    // recorded name comes from this call and not from the key presses.
    window.HandleBlockRequestWindow(kBlockRequestButton);
    if (requested != QStringLiteral("37"))
        faults << QStringLiteral("block request: shows \"37\", requests for \"") + requested + QStringLiteral("\"");
    return faults;
}

QStringList routeField()
{
    DeskActions actions;
    DeskMainWindow window(actions);
    QComboBox *field = window.routeField();
    for (const char *route : {"001  Einfahrt", "002  Ausfahrt", "010  Abstellgleis"})
        field->addItem(QString::fromLatin1(route));
    field->setCurrentIndex(2);
    // What the desk reads when Return sets or releases the route.
    QStringList entered;
    // The text is read inside the signal, at the moment Return is handled. Reading it after the
    // keys would miss a text that is corrected only later.
    QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, [&] { entered << field->currentText(); });
    window.resize(1400, 300);   // the whole tool bar, the field in it
    QStringList faults = returnInEach(window, {field}, QStringLiteral("route field"));
    // Comparing whole lists also checks the number of signals: one Return must enter the route
    // exactly once, with its full entry.
    if (entered != QStringList{QStringLiteral("010  Abstellgleis")})
        faults << QStringLiteral("route field: Return entered ") + entered.join(QStringLiteral(", "));
    entered.clear();
    // "01" begins route 10's entry: the typed number stays.
    faults << typeInto(field, QStringLiteral("01"), QStringLiteral("Return"), QStringLiteral("01"),
                       QStringLiteral("route field"));
    if (entered != QStringList{QStringLiteral("01")})
        faults << QStringLiteral("route field: \"01\" typed, Return entered ") + entered.join(QStringLiteral(", "));
    return faults;
}

QStringList routeConditions()
{
    const common::LanguageTexts texts = deskTexts();
    buslink::RouteTrace trace;
    RouteListWindow window(texts, trace);
    window.setRoutes({"001  Einfahrt", "002  Ausfahrt", "010  Abstellgleis"});
    QStringList faults = returnInEach(window, {window.chooser()}, QStringLiteral("route conditions"));
    faults << typeInto(window.chooser(), QStringLiteral("2"), QStringLiteral("Return Tab"), QStringLiteral("2"),
                       QStringLiteral("route conditions"));
    // The entries start with padded numbers such as "002", so the typed "2" is not the beginning
    // of its entry. It must stay as typed and still be understood as route 2, which is read from
    // the trace the window was given.
    if (trace.conditionShownRoute() != 2)
        faults << QStringLiteral("route conditions: shows \"2\", watches route %1").arg(trace.conditionShownRoute());
    return faults;
}

QStringList timetableField()
{
    const common::LanguageTexts texts = deskTexts();
    TimetableWindow window(texts, QStringLiteral("/data/Fahrplan/Demo.fp3"), 3, 12);
    std::vector<std::pair<int, int>> requested;
    QObject::connect(&window, &TimetableWindow::fieldRequested,
                     [&](int sequence, int line, int, bool, const QString &) { requested.push_back({sequence, line}); });
    QStringList faults = returnInEach(window, {window.sequenceBox(), window.lineBox()}, QStringLiteral("timetable window"));
    // 1 begins lines 10..19.
    faults << typeInto(window.lineBox(), QStringLiteral("1"), QStringLiteral("Return Tab"), QStringLiteral("1"),
                       QStringLiteral("timetable window"));
    window.showButton()->click();
    // The empty test comes first because back() needs an element. The last request counts, as
    // earlier ones may have been recorded while keys were pressed; -1 in the message stands for no
    // request.
    if (requested.empty() || requested.back() != std::pair{3, 1})
        faults << QStringLiteral("timetable window: shows sequence 3 line 1, shows the field of %1 %2")
                      .arg(requested.empty() ? -1 : requested.back().first)
                      .arg(requested.empty() ? -1 : requested.back().second);
    return faults;
}

// Goes through the modal window twice, once with a name picked from the list and once with a typed
// one. exec() blocks, so the keys are sent by a zero timer queued beforehand, which fires inside
// the event loop of exec() when the window is up.
QStringList locoName()
{
    QStringList faults;
    QStringList entered;
    // The name picked from the list, then the OK button and back (the name selected), Return.
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<LocoNameWindow *>(QApplication::activeModalWidget());
        if (!window || !input::showFocused(*window)) {
            faults << QStringLiteral("loco name: no window");
            return;
        }
        // Down moves from "BR 218" to the second name, "V 100"; Tab and shift+Tab then leave the
        // field and come back. Return is pressed only once that name is shown, so a failed pick is
        // not confirmed.
        if (!input::pressKeys(QStringLiteral("Down Tab shift+Tab")) || !input::settle() ||
            window->nameBox()->currentText() != QStringLiteral("V 100") || !input::pressKeys(QStringLiteral("Return")))
            faults << QStringLiteral("loco name: input not delivered");
        if (!input::waitFor([&] { return !window->isVisible(); }, 5000)) {
            faults << QStringLiteral("loco name: stays open");
            // Return should have closed the window. If it did not, it is withdrawn so that exec()
            // does not keep the test waiting and the fault can be reported.
            window->withdraw();
        }
    });
    LocoNameWindow window(2, {"BR 218", "V 100", "V 10"}, kvtest::shippedDeskTexts());
    QObject::connect(&window, &LocoNameWindow::nameEntered, [&](int, const QString &name) { entered << name; });
    window.exec();
    if (entered != QStringList{QStringLiteral("V 100")})
        faults << QStringLiteral("loco name: \"V 100\" shown, entered ") + entered.join(QStringLiteral(", "));
    // A name typed that begins another stays as completed.
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<LocoNameWindow *>(QApplication::activeModalWidget());
        if (!w || !input::showFocused(*w)) {
            faults << QStringLiteral("loco name: no window");
            return;
        }
        // "v 10" is typed in small letters and completes to "V 100", which stands before "V 10".
        // Leaving the field and returning must keep the completion, and the Return that enters it
        // follows separately.
        faults << typeInto(w->nameBox(), QStringLiteral("v 10"), QStringLiteral("Tab shift+Tab"),
                           QStringLiteral("V 100"), QStringLiteral("loco name"));
        input::pressKeys(QStringLiteral("Return"));
        if (!input::waitFor([&] { return !w->isVisible(); }, 5000)) {
            faults << QStringLiteral("loco name: stays open");
            w->withdraw();
        }
    });
    // Cleared so that the name from the first window cannot stand in for a missing one from the
    // second.
    entered.clear();
    LocoNameWindow again(2, {"BR 218", "V 100", "V 10"}, kvtest::shippedDeskTexts());
    QObject::connect(&again, &LocoNameWindow::nameEntered, [&](int, const QString &name) { entered << name; });
    again.exec();
    if (entered != QStringList{QStringLiteral("V 100")})
        faults << QStringLiteral("loco name: \"V 100\" completed, entered ") + entered.join(QStringLiteral(", "));
    return faults;
}

// A host that does nothing and answers with empty values. The settings dialog needs one to be
// built, while the device window's fields are what is tested.
class NoHost final : public common::ui::SettingsHost {
public:
    common::ui::SettingsContext settingsContext() override { return {}; }
    std::vector<common::SettingsProblem> applySettings(const common::SettingsForm &) override { return {}; }
    void settingsClosed() override {}
    void colourChanged(int, int32_t) override {}
    void drawTrackLine(QPainter &, int, int, int, int, int, int32_t) override {}
    void openHelp() override {}
    QString chooseLayoutFile(bool, const QString &) override { return {}; }
};

QStringList deviceMap()
{
    common::GeneralPreferences prefs;
    // The first name is in the device list set below, the second is the beginning of both listed
    // names, and the third is not in the list. None may be replaced by a listed one when the
    // window is confirmed.
    const std::array<std::string, 4> stored{"/dev/ttyUSB1", "/dev/ttyUSB", "sxsim-com2", ""};
    for (size_t n = 0; n < stored.size(); ++n)
        prefs.comPort(int(n) + 1)->device = stored[n];
    common::LanguageTexts texts("opsdesk");
    NoHost host;
    common::ui::SettingsContext context;
    // A fixed list takes the place of the machine's own devices, so the result does not depend on
    // what is plugged in. The setting belongs to the class, not to one dialog, and is therefore
    // reset after the window has been used.
    common::ui::SettingsDialog::setSerialDeviceLister(
        [] { return QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")}; });
    common::ui::SettingsDialog dialog(prefs, texts, host, context, nullptr);
    QStringList faults = input::okEveryWay(
        QStringLiteral("device window"), [&] { dialog.showDeviceMap(); }, QStringLiteral("DeviceMapOk"));
    common::ui::SettingsDialog::setSerialDeviceLister({});
    const common::SettingsForm form = dialog.form();
    // Ports count from 1 in the preferences but from 0 in the form, so stored[0] went in through
    // comPort(1) and comes back as portDevice[0].
    for (size_t n = 0; n < stored.size(); ++n)
        if (form.portDevice[n] != stored[n])
            faults << QStringLiteral("device window: Com %1 shows \"%2\", keeps \"%3\"")
                          .arg(n + 1)
                          .arg(QString::fromStdString(stored[n]), QString::fromStdString(form.portDevice[n]));
    return faults;
}

// One row of the test: its name and the function that goes through a window. The function returns
// its faults as texts, and an empty list means the row passed.
struct FieldsCase {
    const char *what;
    QStringList (*run)();
};

const FieldsCase kCases[] = {
    {"SxMonitor", sxMonitor},           {"Throttle", throttle},           {"Traction", traction},
    {"BlockRequest", blockRequest},     {"RouteField", routeField},       {"RouteConditions", routeConditions},
    {"TimetableWindow", timetableField}, {"LocoName", locoName},          {"DeviceMap", deviceMap},
};

class ValueFieldsByKeys : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(ValueFieldsByKeys, ReturnAndTabKeepWhatTheFieldsShowAndTheProgramTakesIt)
{
    const QStringList faults = GetParam().run();
    // The faults are gathered and shown together, one per line, so a single run tells about all
    // the fields of a window and not just the first that failed.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The row's name becomes part of the test's name. GoogleTest accepts letters, digits and
// underscores there and needs the names to be unique, so a new row must keep to that.
INSTANTIATE_TEST_SUITE_P(DeskFields, ValueFieldsByKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FieldsCase> &info) { return std::string(info.param.what); });

} // namespace DeskValueFieldsXcbTest
} // namespace opsdesk
