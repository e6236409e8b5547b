// The operation log's lines of the switching batches, a held signal, the bus link and the
// routes come from the desk's language file: German as ever, and the other languages.
#include "ShippedTexts.h"
#include "kvtest/HeldFields.h"
#include "FakeStation.h"
#include "RouteTestRig.h"

#include <gtest/gtest.h>

using namespace buslink;
using namespace buslink::test;

namespace operation_log_language_test {

// The lines expected in one language, in the order in which the test provokes them.
struct Row {
    int language;
    const char *heldSignal, *signalBatchEnd, *turnoutBatchEnd, *locoMissing, *lineNotCarried;
};

class OperationLogLanguage : public ::testing::TestWithParam<Row> {};

// Provokes each line by a real action of the desk, so both the choice of the text and the filling
// in of numbers and names are checked.
TEST_P(OperationLogLanguage, LinesComeFromTheDesksLanguage)
{
    const Row &row = GetParam();
    {
        RouteRig rig;
        rig.desk.useLanguage(row.language);
        rig.useDeskTexts();
        // The request makes the signal held, so the click below is refused and logs who holds it.
        kvtest::held(rig.layout.signals[2].requestLoco) = "V200";
        ASSERT_FALSE(rig.outputs.signals.HandleSignalClick(2, 1, false, false).switched);
        // Reading the last element of an empty log is undefined, so the test has to stop here if
        // nothing was logged.
        ASSERT_FALSE(rig.desk.log.empty());
        EXPECT_EQ(rig.desk.log.back(), row.heldSignal);

        rig.outputs.signals.startBatch(1);
        // The batch moves on by steps, one in each cycle, and its end is known only from the log
        // line. The line is therefore both the stop condition and the thing tested.
        EXPECT_TRUE(rig.cyclesUntil([&] {
            rig.outputs.signals.SwitchAllSignalsStep();
            return rig.desk.logged(row.signalBatchEnd);
        })) << rig.desk.log.back();
        rig.outputs.turnouts.startBatch(0);
        EXPECT_TRUE(rig.cyclesUntil([&] {
            rig.outputs.turnouts.SwitchAllTurnoutsStep();
            return rig.desk.logged(row.turnoutBatchEnd);
        })) << rig.desk.log.back();

        RouteStepTexts texts;
        // The rig has no loco E94, so the element ends in the message about a missing loco, which
        // also names route 3.
        rig.runner.RunRouteElement(RouteSet::Activation, 3, diagram::KindLoco, 7, "E94", "FS003", texts);
        ASSERT_FALSE(rig.host.operationLog.empty());
        EXPECT_EQ(rig.host.operationLog.back(), row.locoMissing);
    }
    {
        StationRig rig;
        // The reporter keeps a pointer, so the texts must outlive it.
        rig.reporter.texts = &shippedDeskTexts(row.language);
        rig.mapLine(3, 1, kRowStation);
        // Clearing after the mapping makes the refused write the only possible source of the
        // single line counted below.
        rig.reporter.logLines.clear();
        EXPECT_FALSE(BusLinkTestAccess::queueWrite(rig.link, BusWrite { 3, 12, 4, 6 }));
        ASSERT_EQ(rig.reporter.logLines.size(), 1u);
        EXPECT_EQ(rig.reporter.logLines[0], row.lineNotCarried);
    }
}

// Accented letters are given as UTF-8 bytes. A literal is split where a letter that is also a hex
// digit follows, as the "e." after A9 does, or the escape would swallow it.
INSTANTIATE_TEST_SUITE_P(
    Languages, OperationLogLanguage,
    ::testing::Values(
        Row { 1, "Signal 002 ist angefordert von:  V200   (Umschalt-Taste)",
              "Das Schalten aller Signale nach HP1 wurde beendet.",
              "Das Schalten aller Weichen nach gerade wurde beendet.", "Lok E94 nicht gefunden (Fahrstrasse 3)",
              "Bus 3 an Com 1: die Zentrale f\xC3\xBChrt nur Bus 0 und 1, nichts geschrieben" },
        Row { 2, "Signal 002 is held by:  V200   (Shift key)", "Switching all signals to HP1 has finished.",
              "Switching all turnouts to straight has finished.", "Loco E94 not found (route 3)",
              "Bus 3 on Com 1: the command station carries bus 0 and 1 only, nothing written" },
        Row { 4, "Le signal 002 est r\xC3\xA9serv\xC3\xA9 par :  V200   (touche Maj)",
              "La commutation de tous les signaux sur HP1 est termin\xC3\xA9" "e.",
              "La commutation de tous les aiguillages en position directe est termin\xC3\xA9" "e.",
              "Loco E94 introuvable (itin\xC3\xA9raire 3)",
              "Bus 3 sur Com 1 : la centrale ne g\xC3\xA8re que les bus 0 et 1, rien \xC3\xA9" "crit" }));

} // namespace operation_log_language_test
