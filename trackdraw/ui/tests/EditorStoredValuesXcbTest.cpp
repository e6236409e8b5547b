// Every element dialog that shows stored values, closed with OK every way the user does so
// (the OK button, Return in each field reached with Tab, Tab through to Return) with the keys
// going through the X server: the fields never change what they show, and the diagram saved
// afterwards is the file read, byte for byte.
#include "EditorFixture.h"

#include "LedEditor.h"
#include "PushButtonTools.h"
#include "SignalTools.h"
#include "TurntableDisplayTools.h"
#include "TurnoutEditor.h"
#include "common/ui/StoredValuesInput.h"

#include <QDialog>

#include <functional>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

// A dialog of the editor, opened on an element of the demo whose stored values are not the
// first items of their lists (the demo's turntable has address 40, LED 1 address 32).
struct StoredDialog {
    const char *name;
    std::function<void(EditorController &)> open;
};

void openLevelCrossing(EditorController &e)
{
    const diagram::Layout &layout = e.document().layout();
    for (int n = 1; n < int(layout.crossings.size()); ++n) {
        if (layout.crossings[size_t(n)].partCount <= 0)
            continue;
        const diagram::CrossingPart &bar = layout.crossingParts[size_t(layout.crossings[size_t(n)].firstPart)];
        e.command(CmdSelectTool);
        for (int d = 0; d <= 60 && e.sheetSelection().levelCrossing != n; d += 5)
            e.sheetClicked(bar.x + d, bar.y + d / 2, Qt::LeftButton, Qt::NoModifier);
        ASSERT_EQ(e.sheetSelection().levelCrossing, n);
        e.command(618);
        e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
        return;
    }
    FAIL() << "no level crossing";
}

const StoredDialog kStoredDialogs[] = {
    {"section", [](EditorController &e) { e.openBlockDialog(1); }},
    {"turnout", [](EditorController &e) { e.turnouts().openDialog(1); }},
    {"signal", [](EditorController &e) { e.signalTools().openDialog(1, 1); }},
    {"push button",
     [](EditorController &e) { e.pushButtonTools().openDialog(1, e.document().layout().buttons[1].firstPart); }},
    {"LED", [](EditorController &e) { e.leds()->openDialog(1, e.document().layout().leds[1].firstPart); }},
    {"turntable", [](EditorController &e) { e.m_turntableDisplayTools->openTurntableDialog(1, false); }},
    {"display box", [](EditorController &e) { e.m_turntableDisplayTools->openDisplayDialog(0, false); }},
    {"level crossing", openLevelCrossing},
};

void PrintTo(const StoredDialog &dialog, std::ostream *out)
{
    *out << dialog.name;
}

class StoredValuesByKeys : public Editor, public ::testing::WithParamInterface<StoredDialog> {};

} // namespace

TEST_P(StoredValuesByKeys, EveryWayOfClosingWithOkKeepsWhatTheDialogShowsAndTheFileByteForByte)
{
    EditorController &e = start();
    const std::string source = std::string(KV_DEMO_DIR) + "/Demo.bws";
    const std::string copy = file("Demo.bws"); // the fixture's copy of the demo
    ASSERT_EQ(bytesOf(copy), bytesOf(source));
    openAnswer = QString::fromStdString(copy);
    e.command(CmdOpen);
    ASSERT_EQ(e.document().path(), copy);
    delete e.window()->findChild<QDialog *>(QStringLiteral("kvReadReport"));
    ASSERT_TRUE(common::ui::test::showFocused(*e.window()));
    messages.clear();

    const StoredDialog &dialog = GetParam();
    const QStringList faults = common::ui::test::okEveryWay(
        QString::fromLatin1(dialog.name), [&] { dialog.open(e); }, QStringLiteral("ok"));
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    e.document().setModified(true);
    e.command(CmdSave);
    EXPECT_EQ(bytesOf(copy), bytesOf(source));
}

INSTANTIATE_TEST_SUITE_P(ElementDialogs, StoredValuesByKeys, ::testing::ValuesIn(kStoredDialogs),
                         [](const ::testing::TestParamInfo<StoredDialog> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });
