// Every dialog that shows stored values, opened on every element and closed with OK with
// nothing edited, writes back what it showed: the diagram saved afterwards is the file it
// was read from, byte for byte.
#include "EditorFixture.h"

#include "LedEditor.h"
#include "PushButtonTools.h"
#include "SignalTools.h"
#include "TurntableDisplayTools.h"
#include "TurnoutEditor.h"
#include "common/ui/StoredValuesTestSupport.h"

#include <QDialog>

#include <functional>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using StoredValues = Editor;

// The editor's dialogs name their OK button "ok".
void okWhenOpen(QStringList &faults, const QString &what)
{
    common::ui::test::okWhenOpen(faults, what, QStringLiteral("ok"));
}

// Opens the dialog of every element of the open diagram and closes it with OK.
QStringList okEveryDialog(EditorController &e)
{
    const diagram::Layout &layout = e.document().layout();
    QStringList faults;
    auto each = [&](const char *kind, size_t count, const std::function<bool(int)> &used,
                    const std::function<void(int)> &open) {
        for (int n = 1; n < int(count); ++n) {
            if (!used(n))
                continue;
            okWhenOpen(faults, QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(n));
            open(n);
        }
    };
    each("section", layout.blocks.size(), [&](int n) { return layout.blocks[size_t(n)].segmentCount > 0; },
         [&](int n) { e.openBlockDialog(n); });
    each("turnout", layout.turnouts.size(), [&](int n) { return layout.turnouts[size_t(n)].partCount > 0; },
         [&](int n) { e.turnouts().openDialog(n); });
    each("signal", layout.signals.size(), [&](int n) { return layout.signals[size_t(n)].partCount > 0; },
         [&](int n) { e.signalTools().openDialog(n, 1); });
    // (The position buttons of the turntables, 512..531, are the turntable dialog's.)
    each("push button", layout.buttons.size(),
         [&](int n) { return layout.buttons[size_t(n)].partCount > 0 && (n < 512 || n > 531); },
         [&](int n) { e.pushButtonTools().openDialog(n, layout.buttons[size_t(n)].firstPart); });
    each("LED", layout.leds.size(), [&](int n) { return layout.leds[size_t(n)].partCount > 0; },
         [&](int n) { e.leds()->openDialog(n, layout.leds[size_t(n)].firstPart); });
    each("turntable", layout.turntables.size(), [&](int n) { return layout.turntables[size_t(n)].x > 0; },
         [&](int n) { e.m_turntableDisplayTools->openTurntableDialog(n, false); });
    each("display box", layout.displayParts.size() + 1, [](int) { return true; },
         [&](int n) { e.m_turntableDisplayTools->openDisplayDialog(n - 1, false); });
    // A level crossing's dialog opens on the crossing the last click chose.
    for (int n = 1; n < int(layout.crossings.size()); ++n) {
        const diagram::LevelCrossing &crossing = layout.crossings[size_t(n)];
        if (crossing.partCount <= 0)
            continue;
        const diagram::CrossingPart &bar = layout.crossingParts[size_t(crossing.firstPart)];
        e.command(CmdSelectTool);
        for (int d = 0; d <= 60 && e.sheetSelection().levelCrossing != n; d += 5)
            e.sheetClicked(bar.x + d, bar.y + d / 2, Qt::LeftButton, Qt::NoModifier);
        if (e.sheetSelection().levelCrossing != n) {
            faults << QStringLiteral("level crossing %1: not hit").arg(n);
            continue;
        }
        okWhenOpen(faults, QStringLiteral("level crossing %1").arg(n));
        e.command(618);
        e.sheetKey(Qt::Key_Escape, Qt::NoModifier);
    }
    return faults;
}

} // namespace

// On the demo and on a diagram whose names and numbers stand at their limits and beyond
// what can be typed (a stored value is never cut), OK in every dialog changes no byte.
TEST_F(StoredValues, OkInEveryDialogWithNothingEditedKeepsTheFileByteForByte)
{
    EditorController &e = start();
    const std::vector<std::string> sources =
        common::ui::test::storedValuesSources(KV_DEMO_DIR, "Demo.bws", "trackdraw/ui/tests/data/StoredValues.bws");
    int k = 0;
    for (const std::string &source : sources) {
        SCOPED_TRACE(source);
        const std::string copy = file("stored-" + std::to_string(k++) + ".bws");
        fs::copy_file(source, copy);
        if (fs::exists(diagram::drmFilePath(source)))
            fs::copy_file(diagram::drmFilePath(source), diagram::drmFilePath(copy));
        openAnswer = QString::fromStdString(copy);
        e.command(CmdOpen);
        ASSERT_EQ(e.document().path(), copy);
        delete e.window()->findChild<QDialog *>(QStringLiteral("kvReadReport"));
        messages.clear();
        const QStringList faults = okEveryDialog(e);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        e.document().setModified(true);
        e.command(CmdSave);
        EXPECT_EQ(bytesOf(copy), bytesOf(source));
    }
}
