/*
 * Pins down how loco records become the rows of the overview table: padding, cell texts, the
 * maintenance mark, the measured mark and the order by column. Most tests build records in memory
 * with loco() and hand them to the overview functions, with the two words from yesNo() where a
 * cell needs them. The last test goes through a database file and a LocoBook instead, because
 * there the current loco has to survive the sort.
 */
#include "locobase/LocoOverview.h"

#include "common/AtomicFile.h"
#include "locobase/LocoBook.h"
#include "locobase/LocoDatabase.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace locobase;
namespace fs = std::filesystem;

namespace {

LocoRecord loco(const std::string &name, const std::string &address = "1")
{
    LocoRecord r;
    r.name = name;
    r.sxAddressText = address;
    r.inUse = 1;
    return r;
}

LocoTexts yesNo()
{
    LocoTexts t;
    // overviewRow() takes the words of the measured column from entries 157 and 158, so these two
    // are enough for the tests.
    t.ui[157] = "ja";
    t.ui[158] = "nein";
    return t;
}

} // namespace

TEST(LocoOverview, ShortListsArePaddedToEighteenRows)
{
    const LocoTexts texts = yesNo();
    // Each pair is a number of locos and the rows expected for it: 16 locos get two fillers, while
    // 17 stay at 17 rows. Fillers follow the locos, so row i is one exactly when i >= locos.
    for (const auto &[locos, rows] : {std::pair{0, 18}, {1, 18}, {16, 18}, {17, 17}, {20, 20}}) {
        const std::vector<LocoRecord> list(size_t(locos), loco("A"));
        const auto shown = overviewRows(list, texts);
        EXPECT_EQ(int(shown.size()), rows) << locos << " locos";
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].filler, int(i) >= locos);
    }
}

TEST(LocoOverview, RowShowsEveryColumnAndMarksDueMaintenance)
{
    LocoRecord r = loco("BR 50", "12");
    r.text119 = "Dampflok";
    r.value169 = 3;
    r.decoderAddress = 1234;
    r.decoderFormat = 1;
    r.text14 = "Güter";
    r.defaultDelay = 4;
    r.runTimeSinceMaintenance = 36000;
    r.maintenanceInterval = 600;
    const OverviewRow row = overviewRow(r, yesNo());
    // The running time is kept in seconds but shown in minutes: 36000 s gives the first 600, next
    // to the interval of 600. Reaching the interval already counts as due.
    const std::array<std::string, kOverviewColumns> expected = {
        "BR 50", "Dampflok", "3", "12", "1234", "SELECTRIX 2 (SX2)", "Güter", "4", "600", "600", "nein", ""};
    EXPECT_EQ(row.cells, expected);
    EXPECT_TRUE(row.maintenanceDue);

    struct Case {
        int interval;
        uint32_t seconds;
        bool due;
    };
    // 35999 s is one second short of 600 minutes and not yet due. An interval of 0 turns the mark
    // off, however long the loco has run.
    for (const Case c : {Case{600, 35999, false}, Case{600, 36059, true}, Case{0, 36000, false}, Case{1, 0, false},
                         Case{1, 60, true}}) {
        r.maintenanceInterval = int16_t(c.interval);
        r.runTimeSinceMaintenance = c.seconds;
        EXPECT_EQ(overviewMaintenanceDue(r), c.due) << c.interval << " min, " << c.seconds << " s";
    }
}

TEST(LocoOverview, SpeedsCountAsMeasuredOnlyWithTheLowAndHighSteps)
{
    LocoRecord r = loco("A");
    // Fills entries 0 to 28 and leaves 29 and 30 at zero, so the high steps are still missing.
    for (int s = 1; s <= 29; ++s)
        r.speeds[size_t(s - 1)] = float(s);
    EXPECT_FALSE(speedsMeasured(r));
    EXPECT_EQ(overviewRow(r, yesNo()).cells[10], "nein");
    r.speeds[29] = 30.0f;
    r.speeds[30] = 31.0f;
    EXPECT_TRUE(speedsMeasured(r));
    EXPECT_EQ(overviewRow(r, yesNo()).cells[10], "ja");
    // One zero among the low steps is enough to lose the measured state again.
    r.speeds[1] = 0.0f;
    EXPECT_FALSE(speedsMeasured(r));
}

TEST(LocoOverview, ColumnsSortTextsWithoutCaseAndNumbersAsNumbers)
{
    const std::vector<LocoRecord> locos = {loco("c", "101"), loco("B", "2"), loco("a", "10")};
    const auto sortedBy = [&](int column) {
        std::vector<LocoRecord> l = locos;
        // The sort must be stable: for a column without a key overviewLess() puts neither loco
        // first, and only a stable sort then keeps the given order.
        std::stable_sort(l.begin(), l.end(),
                         [column](const LocoRecord &a, const LocoRecord &b) { return overviewLess(column, a, b); });
        std::vector<std::string> names;
        for (const auto &r : l)
            names.push_back(r.name);
        return names;
    };
    EXPECT_EQ(sortedBy(3), (std::vector<std::string>{"B", "a", "c"}));   // 2, 10, 101
    EXPECT_EQ(sortedBy(0), (std::vector<std::string>{"a", "B", "c"}));
    EXPECT_EQ(sortedBy(10), (std::vector<std::string>{"c", "B", "a"}));  // no key: order kept
    EXPECT_FALSE(overviewColumnSorts(10));
    EXPECT_FALSE(overviewColumnSorts(11));
    EXPECT_TRUE(overviewColumnSorts(9));
}

TEST(LocoOverview, SortingTheBookKeepsTheCurrentLocoCurrent)
{
    const kvtest::TempFolder dir("kv_overview");
    const fs::path folder = dir.path();
    const std::string path = (folder / kLocoDatabaseFileName).string();
    ASSERT_TRUE(common::writeFileAtomic(path, encodeDatabase({loco("a", "10"), loco("b", "101"), loco("c", "2")})).ok);
    LocoBook book(path);
    ASSERT_TRUE(book.load([](int64_t) { return false; }).ok);
    ASSERT_TRUE(book.findByName("a"));
    // By address the order becomes c (2), a (10), b (101). The loco a moves from first to second
    // place, and the current index has to move with it.
    book.sortBy([](const LocoRecord &x, const LocoRecord &y) { return overviewLess(3, x, y); });
    ASSERT_NE(book.current(), nullptr);
    EXPECT_EQ(book.current()->name, "a");
    EXPECT_EQ(book.currentIndex(), 1);
    EXPECT_EQ(book.locos()[0].name, "c");
}
