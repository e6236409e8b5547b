/*
 * Checks the editing of signals, both by direct calls on the layout and through the values typed
 * into the signal dialog. SignalFixture supplies a layout with three signals, an address index
 * bound to match, and recorded prompts whose answer a test can switch to No. The dialog tests pass
 * typed strings to applySignalDialog and read the outcome, then look at layout and index, because
 * a refusal has to leave both as they were. Signals name their partners on both sides, so several
 * tests check that changing one end also updates the other. The footprint tests build a hit grid
 * from signal parts.
 */
#include "trackdraw/SignalDialogApply.h"
#include "trackdraw/SignalEditing.h"

#include "diagram/HitGrid.h"

#include "RecordedPrompts.h"

#include <gtest/gtest.h>

using namespace trackdraw;
using diagram::SignalPart;

namespace {

SignalPart part(int signal, int x, int y, int orientation = 1)
{
    SignalPart p;
    p.signal = int16_t(signal);
    p.x = int16_t(x);
    p.y = int16_t(y);
    // A part's kind field holds its orientation; the type belongs to the signal record.
    p.kind = int8_t(orientation);
    return p;
}

// Signal 4 (type 2, 1:20:3, two parts), signal 9 (type 7, one part) and signal 12 (type 3,
// 2:40:5, one part), bound in the index as the reader binds them.
struct SignalFixture : RecordedPrompts {
    diagram::Layout layout;
    buslink::AddressIndex index;
    // Members are initialised in declaration order, so layout and index have to stand before the
    // context that is built from them. The text function returns a readable string for one number,
    // whose # is replaced by the signal number, and T plus the number for the others.
    SignalDialogContext context{layout, index, [](int n) { return n == kTextSignalAddPart ? std::string("Add to #?") : "T" + std::to_string(n); },
                                prompts()};

    SignalFixture()
    {
        auto set = [&](int n, int type, int line, int address, int bit) {
            auto &s = layout.signals[size_t(n)];
            s.type = int8_t(type);
            s.busLine = int8_t(line);
            s.address = int8_t(address);
            s.bit = int8_t(bit);
            // Type 3 at 2:40:5 yields bits 5 and 6, so both are entered, while signal 9 at 0:0:0
            // yields nothing bound. The index counts bits from 0 and the signals from 1, hence the
            // subtraction below.
            const SignalBits bits = signalBits(type, {line, address, bit});
            for (const Binding &b : {bits.first, bits.second})
                if (b.bound())
                    index.AddElementAssignment(buslink::KindSignal, n, b.line, b.address, b.bit - 1);
        };
        set(4, 2, 1, 20, 3);
        set(9, 7, 0, 0, 0);
        set(12, 3, 2, 40, 5);
        // The parts are listed out of order. The rebuild sorts them to signals 4, 4, 9, 12, and
        // the list positions used in the tests are those after sorting.
        layout.signalParts = {part(12, 300, 300), part(4, 100, 100), part(9, 200, 200, 2), part(4, 150, 100)};
        RebuildSignalPartIndex(layout);
    }

    int holders(int line, int address, int bit) const { return index.count(line, address, bit - 1); }

    // n is the signal being edited, or 0 for a new one, whose type then comes from code. The
    // outcome's result is the signal's number, or 0 when the dialog is refused.
    SignalDialogOutcome apply(int n, int code, SignalDialogValues v) { return applySignalDialog(context, n, code, v); }
};

SignalDialogValues values(const std::string &number, const std::string &line, const std::string &address,
                          const std::string &bit)
{
    SignalDialogValues v;
    v.typed = {number, line, address, bit};
    return v;
}

} // namespace

TEST(SignalPlacing, OnTrackSymbolsAreStoredAsPlainTypes)
{
    // Codes 8, 9 and 10 become 1, 2 and 7 when stored, while a plain type such as 4 passes
    // through.
    EXPECT_EQ(storedSignalType(8), 1);
    EXPECT_EQ(storedSignalType(9), 2);
    EXPECT_EQ(storedSignalType(10), 7);
    EXPECT_EQ(storedSignalType(4), 4);
}

TEST(SignalPlacing, ShiftByTypeAndOrientation)
{
    // The offset from 100,200 depends on both values: type 1 with orientation 2 moves 15 right and
    // 5 down, type 6 with orientation 3 moves 10 left and 15 down. Code 9 with orientation 5 is
    // not shifted.
    struct Case {
        int type, orientation;
        SheetPoint at;
    } cases[] = {
        {1, 2, {115, 205}}, {2, 1, {105, 205}}, {3, 3, {105, 225}}, {4, 2, {125, 205}},
        {6, 1, {90, 200}},  {7, 4, {75, 205}},  {6, 3, {90, 215}},  {9, 5, {100, 200}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(signalPlacingPoint(c.type, c.orientation, 100, 200), c.at) << c.type << "/" << c.orientation;
}

TEST(SignalPlacing, PaletteStateFromSignal)
{
    EXPECT_EQ(paletteStateForSignal(2, 1), 35);
    EXPECT_EQ(paletteStateForSignal(3, 3), 42);
    EXPECT_EQ(paletteStateForSignal(1, 4), 57);
    EXPECT_EQ(paletteStateForSignal(6, 2), 52);
    // Orientation 5 of type 2 and the whole of type 5 as tried here have no palette state, so the
    // result tests as false.
    EXPECT_FALSE(paletteStateForSignal(2, 5));
    EXPECT_FALSE(paletteStateForSignal(5, 1));
}

TEST(SignalParts, IndexSortsBySignalKeepingOrder)
{
    SignalFixture f;
    const auto &s4 = f.layout.signals[4];
    // firstPart counts from 1, whereas signalPartPosition takes a part ordinal from 0 and returns
    // a list index from 0. Signal 4 has ordinals 0 and 1, so asking for 2 gives -1.
    EXPECT_EQ(s4.firstPart, 1);
    EXPECT_EQ(s4.partCount, 2);
    EXPECT_EQ(f.layout.signalParts[1].x, 150);
    EXPECT_EQ(signalPartPosition(f.layout, 12, 0), 3);
    EXPECT_EQ(signalPartPosition(f.layout, 4, 2), -1);
}

TEST(SignalParts, MoveShiftsAndCarriesTheLabel)
{
    SignalFixture f;
    // Holding this reference across the move relies on the part list being neither reordered nor
    // reallocated by it.
    auto &p = f.layout.signalParts[2]; // signal 9, type 7, orientation 2
    p.labelX = 210;
    p.labelY = 190;
    moveSignalPart(f.layout, 2, 300, 400);
    // Type 7 with orientation 2 shifts 10 left and 5 down, so 300,400 becomes 290,405. The label
    // was 10 right of and 10 above the part and keeps that distance.
    EXPECT_EQ(p.x, 290);
    EXPECT_EQ(p.y, 405);
    EXPECT_EQ(p.labelX, 300);
    EXPECT_EQ(p.labelY, 395);
    // No label stays no label.
    moveSignalPart(f.layout, 0, 50, 50);
    EXPECT_EQ(f.layout.signalParts[0].labelX, 0);
    EXPECT_EQ(f.layout.signalParts[0].labelY, 0);
}

TEST(SignalParts, AddedPartOfExistingSignalKeepsItsType)
{
    SignalFixture f;
    // The 3 would be the type of a new signal; number 4 already exists, so its type 2 stands.
    const int at = addSignalPart(f.layout, 3, part(4, 500, 500, 3));
    EXPECT_EQ(f.layout.signalParts[size_t(at)].signal, 4);
    EXPECT_EQ(f.layout.signals[4].partCount, 3);
    EXPECT_EQ(f.layout.signals[4].type, 2);
}

TEST(SignalCommands, PartVersusWholeDelete)
{
    SignalFixture f;
    f.layout.signals[9].partnerSignal = 12;
    f.layout.signals[12].partnerSignal = 9;
    f.layout.signals[4].partnerSignal2 = 12;
    f.layout.signals[12].partnerSignal2 = 4;
    // Removing one of two parts leaves the signal itself, including its address, in place.
    deleteSignalPart(f.layout, signalPartPosition(f.layout, 4, 1));
    EXPECT_EQ(f.layout.signals[4].partCount, 1);
    EXPECT_EQ(f.layout.signals[4].address, 20);

    deleteWholeSignal(f.layout, f.index, 12);
    // Deleting the whole signal clears its address, its two index bits and the links that other
    // signals hold to it in either partner field, but its type remains.
    EXPECT_EQ(f.layout.signals[12].partCount, 0);
    EXPECT_EQ(f.layout.signals[12].type, 3);
    EXPECT_EQ(f.layout.signals[12].address, 0);
    EXPECT_EQ(f.layout.signals[9].partnerSignal, 0);
    EXPECT_EQ(f.layout.signals[4].partnerSignal2, 0);
    EXPECT_EQ(f.holders(2, 40, 5), 0);
    EXPECT_EQ(f.holders(2, 40, 6), 0);
    EXPECT_EQ(f.layout.signalParts.size(), 2u);
}

TEST(SignalCommands, CoupleRefusals)
{
    SignalFixture f;
    f.layout.signals[4].partnerSignal = 9;
    // Signal 4's link is one-sided here: the field of 9 is still 0, so 9 with 20 passes although 4
    // names 9. Signal 20 has no parts, which does not matter to this check, while the dialog
    // refuses a partner without parts.
    struct Case {
        int s, r;
        CoupleRefusal expected;
    } cases[] = {
        {4, 12, CoupleRefusal::AlreadyCoupled},
        {12, 12, CoupleRefusal::Self},
        {12, 4, CoupleRefusal::PartnerCoupled},
        {9, 20, CoupleRefusal::None},
    };
    f.layout.signals[20].type = 7;
    for (const Case &c : cases)
        EXPECT_EQ(checkCouple(f.layout, c.s, c.r), c.expected) << c.s << "-" << c.r;
    // The link has to go first, because AlreadyCoupled would otherwise be returned before the bits
    // are compared.
    f.layout.signals[4].partnerSignal = 0;
    EXPECT_EQ(checkCouple(f.layout, 4, 12), CoupleRefusal::BitUsage); // one bit against two
}

TEST(SignalCommands, LinkingDropsAThirdSignalsLink)
{
    SignalFixture f;
    // Passing false selects the partnerSignal fields. Linking 12 to 9 must also clear signal 4's
    // end, or 4 would go on naming a partner that names 12.
    linkPartners(f.layout, 4, 9, false);
    linkPartners(f.layout, 12, 9, false);
    EXPECT_EQ(f.layout.signals[4].partnerSignal, 0);
    EXPECT_EQ(f.layout.signals[9].partnerSignal, 12);
    EXPECT_EQ(f.layout.signals[12].partnerSignal, 9);
}

TEST(SignalFootprint, LampZonesByTypeAndOrientation)
{
    // One part at cell (50, 50) of each type and orientation: the cells the grid gives it,
    // as (dx, dy) from the part's cell, with the lamp code.
    struct Case {
        int type, orientation;
        std::vector<std::array<int, 3>> zones; // zone origin and lamp code
    } cases[] = {
        {1, 1, {{-1, -1, 0}, {-1, 1, 3}}}, {1, 2, {{-1, -1, 0}, {-3, -1, 3}}}, {1, 3, {{-1, -1, 0}, {-1, -3, 3}}},
        {1, 4, {{-1, -1, 0}, {1, -1, 3}}}, {1, 5, {{-1, -1, 5}}},
        {3, 1, {{-1, -1, 1}, {-1, 1, 0}, {-1, 3, 2}}}, {3, 2, {{-1, -1, 1}, {-3, -1, 0}, {-5, -1, 2}}},
        {3, 3, {{-1, -1, 1}, {-1, -3, 0}, {-1, -5, 2}}}, {3, 4, {{-1, -1, 1}, {1, -1, 0}, {3, -1, 2}}},
        {3, 5, {}},
        {6, 1, {{-1, -1, 1}, {-1, 1, 2}}}, {6, 2, {{-1, -1, 1}, {-3, -1, 2}}}, {6, 3, {{-1, -1, 1}, {-1, -3, 2}}},
        {6, 4, {{-1, -1, 1}, {1, -1, 2}}}, {6, 5, {{-1, -1, 5}}},
        {5, 1, {}},
    };
    for (const Case &c : cases) {
        diagram::Layout layout;
        layout.signals[3].type = int8_t(c.type);
        layout.signalParts = {part(3, 250, 250, c.orientation)};
        RebuildSignalPartIndex(layout);
        diagram::HitGrid grid;
        grid.BuildHitGrid(layout, 1000, 1000, 10);
        int cells = 0;
        // The farthest zone starts 5 cells out, so a window of 6 also catches stray cells next to
        // it. Zones are 2 by 2 cells: type 3 with orientation 1 has three of them and must count
        // 12.
        for (int dx = -6; dx <= 6; ++dx)
            for (int dy = -6; dy <= 6; ++dy)
                cells += grid.kind(50 + dx, 50 + dy) == diagram::HitSignal;
        EXPECT_EQ(cells, int(c.zones.size()) * 4) << c.type << "/" << c.orientation;
        for (const auto &z : c.zones)
            for (int dx = 0; dx <= 1; ++dx)
                for (int dy = 0; dy <= 1; ++dy) {
                    const int cx = 50 + z[0] + dx, cy = 50 + z[1] + dy;
                    EXPECT_EQ(grid.slot(cx, cy, 0), 3) << c.type << "/" << c.orientation;
                    EXPECT_EQ(grid.slot(cx, cy, 1), z[2]) << c.type << "/" << c.orientation;
                }
    }
}

TEST(SignalFootprint, LaterSignalOwnsSharedCellsAndLinksAreMadeOnce)
{
    diagram::Layout layout;
    layout.blocks[2].segmentCount = 1;
    layout.segments = {{200, 250, 300, 250}};
    layout.signals[3].type = 2;
    layout.signals[5].type = 7;
    layout.signalParts = {part(3, 250, 250, 5), part(5, 255, 250, 5)};
    RebuildSignalPartIndex(layout);
    diagram::HitGrid grid;
    grid.BuildHitGrid(layout, 1000, 1000, 10);
    // The second build must replace the links and not append to them, so two signals on the
    // section still give two links.
    grid.BuildHitGrid(layout, 1000, 1000, 10);
    EXPECT_EQ(grid.slot(50, 50, 0), 5); // the later signal owns the shared cells
    // Signal 5 is in column 255 / 5 = 51 and reaches back to column 50, which it takes from signal
    // 3; column 49 stays with signal 3.
    EXPECT_EQ(grid.slot(49, 50, 0), 3);
    ASSERT_EQ(layout.signalLinks.size(), 2u);
    // After signal 3 moves off the section, the rebuilt links name only signal 5.
    moveSignalPart(layout, 0, 600, 600);
    grid.BuildHitGrid(layout, 1000, 1000, 10);
    ASSERT_EQ(layout.signalLinks.size(), 1u);
    EXPECT_EQ(layout.signalLinks[0].object, 5);
}

TEST(SignalDialogApply, NumberAndAddressRefusals)
{
    struct Case {
        SignalDialogValues v;
        SignalDialogField focus;
        int message;
    } cases[] = {
        {values("0", "1", "5", "1"), SignalDialogField::Number, kTextSignalNumberZero},
        {values("801", "1", "5", "1"), SignalDialogField::Number, kTextSignalNumberTooHigh},
        {values("30", "9", "5", "1"), SignalDialogField::Line, kTextBadLine},
        {values("30", "1", "112", "1"), SignalDialogField::Address, kTextBadAddress},
        {values("30", "1", "5", "9"), SignalDialogField::Bit, kTextBadBit},
    };
    for (const Case &c : cases) {
        // A new fixture for each row keeps one case from affecting the next. A row has a single
        // bad field, so focus and message can be tied to it.
        SignalFixture f;
        const SignalDialogOutcome out = f.apply(0, 2, c.v);
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.focus, c.focus) << c.v.typed.number << " " << c.v.typed.bit;
        EXPECT_EQ(out.message, c.message) << c.v.typed.number << " " << c.v.typed.bit;
        EXPECT_EQ(f.layout.signals[30].type, 0);
    }
}

TEST(SignalDialogApply, NewSignalWithTwoBitsBindsBoth)
{
    SignalFixture f;
    auto v = values("30", "1", "50", "7");
    v.name = "A1";
    const SignalDialogOutcome out = f.apply(0, 3, v);
    EXPECT_EQ(out.result, 30);
    EXPECT_EQ(f.layout.signals[30].type, 3);
    // Type 3 takes the typed bit and the one after it, here 7 and 8.
    EXPECT_EQ(f.holders(1, 50, 7), 1);
    EXPECT_EQ(f.holders(1, 50, 8), 1);
    // Bit 8 leaves no room for the second bit.
    SignalFixture g;
    EXPECT_EQ(g.apply(0, 4, values("30", "1", "50", "8")).message, kTextSecondBitBeyond8);
}

TEST(SignalDialogApply, SecondBitTakenIsAConflict)
{
    SignalFixture f;
    f.answer = false;
    // 1:20:3 belongs to signal 4; a two-bit signal on bit 2 would take bit 3 too.
    const SignalDialogOutcome out = f.apply(0, 3, values("30", "1", "20", "2"));
    EXPECT_EQ(out.result, 0);
    // The sum accepts either kind of prompt, a question or an error, but exactly one of them.
    EXPECT_EQ(f.questions.size() + f.errors.size(), 1u);
    // Bit 2 itself was free, yet it is not taken: the pair is bound as a whole or not at all.
    EXPECT_EQ(f.holders(1, 20, 2), 0);
    EXPECT_EQ(f.layout.signals[30].type, 0);
}

TEST(SignalDialogApply, OnTrackCodeStoredAsItsType)
{
    SignalFixture f;
    EXPECT_EQ(f.apply(0, 10, values("30", "1", "60", "1")).result, 30);
    EXPECT_EQ(f.layout.signals[30].type, 7);
}

TEST(SignalDialogApply, NewPartOnUsedNumberJoinsOnYes)
{
    SignalFixture f;
    // Number 4 is in use, so Yes joins the existing signal and the typed address 3:99:1 is
    // ignored. With No the result is 0.
    const SignalDialogOutcome out = f.apply(0, 4, values("4", "3", "99", "1"));
    EXPECT_EQ(out.result, 4);
    EXPECT_TRUE(out.joined);
    ASSERT_EQ(f.questions.size(), 1u);
    EXPECT_EQ(f.questions[0], "Add to 4?");
    EXPECT_EQ(f.layout.signals[4].address, 20); // nothing else taken
    f.answer = false;
    EXPECT_EQ(f.apply(0, 4, values("4", "3", "99", "1")).result, 0);
}

TEST(SignalDialogApply, BitZeroStoredUnboundAfterYes)
{
    SignalFixture f;
    // Bit 0 takes a Yes to be accepted. The address is then stored without an index entry, which
    // is why the loop looks at all eight bits.
    EXPECT_EQ(f.apply(0, 2, values("30", "1", "70", "0")).result, 30);
    EXPECT_EQ(f.questions.size(), 1u);
    EXPECT_EQ(f.layout.signals[30].address, 70);
    EXPECT_EQ(f.layout.signals[30].bit, 0);
    for (int bit = 1; bit <= 8; ++bit)
        EXPECT_EQ(f.holders(1, 70, bit), 0);
    f.answer = false;
    EXPECT_EQ(f.apply(0, 2, values("31", "0", "", "")).result, 0);
}

TEST(SignalDialogApply, EditChecksChangedAddressOnly)
{
    SignalFixture f;
    f.answer = false;
    // Unchanged: no question. Onto signal 12's bit 5: asked, No keeps everything.
    EXPECT_EQ(f.apply(4, 0, values("4", "1", "20", "3")).result, 4);
    EXPECT_TRUE(f.questions.empty());
    EXPECT_EQ(f.apply(4, 0, values("4", "2", "40", "5")).result, 0);
    EXPECT_EQ(f.questions.size(), 1u);
    EXPECT_EQ(f.layout.signals[4].address, 20);
    EXPECT_EQ(f.holders(1, 20, 3), 1);
}

TEST(SignalDialogApply, PartnerRules)
{
    struct Case {
        std::string partner;
        int message;
    } cases[] = {
        {"900", kTextPartnerOutOfRange}, {"9", kTextPartnerItself}, {"33", kTextPartnerWithoutParts},
        {"12", kTextPartnerBitUsage},     {"x", kTextPartnerOutOfRange},
    };
    for (const Case &c : cases) {
        SignalFixture f;
        // Signal 9 keeps its empty address, which leaves the partner as the one thing to refuse.
        // Signal 12 uses two bits against its one, and x, not being a number, gets the same
        // message as 900.
        auto v = values("9", "0", "", "");
        v.partner1 = c.partner;
        const SignalDialogOutcome out = f.apply(9, 0, v);
        EXPECT_EQ(out.result, 0) << c.partner;
        EXPECT_EQ(out.message, c.message) << c.partner;
        EXPECT_EQ(out.focus, SignalDialogField::Partner1);
    }
}

TEST(SignalDialogApply, PartnerSetReplaceClear)
{
    SignalFixture f;
    f.layout.signals[20].type = 7;
    f.layout.signalParts.push_back(part(20, 400, 400));
    f.layout.signals[21].type = 1;
    f.layout.signalParts.push_back(part(21, 450, 400));
    // Without this rebuild signals 20 and 21 would have no part count, and a partner without parts
    // is refused.
    RebuildSignalPartIndex(f.layout);
    auto v = values("9", "0", "", "");
    // partner1 goes to the partnerSignal fields and partner2 to the partnerSignal2 fields, at both
    // ends. The pairs are independent: clearing partner1 further down leaves the link with signal
    // 4 in place.
    v.partner1 = "20";
    v.partner2 = "4";
    ASSERT_EQ(f.apply(9, 0, v).result, 9);
    EXPECT_EQ(f.layout.signals[20].partnerSignal, 9);
    EXPECT_EQ(f.layout.signals[4].partnerSignal2, 9);
    // Same again changes nothing; another partner drops the old one's link.
    ASSERT_EQ(f.apply(9, 0, v).result, 9);
    v.partner1 = "21";
    ASSERT_EQ(f.apply(9, 0, v).result, 9);
    EXPECT_EQ(f.layout.signals[20].partnerSignal, 0);
    EXPECT_EQ(f.layout.signals[21].partnerSignal, 9);
    v.partner1 = "";
    ASSERT_EQ(f.apply(9, 0, v).result, 9);
    EXPECT_EQ(f.layout.signals[21].partnerSignal, 0);
    EXPECT_EQ(f.layout.signals[9].partnerSignal, 0);
    EXPECT_EQ(f.layout.signals[9].partnerSignal2, 4);
}

TEST(SignalDialogApply, RenumberKeepsRecordAndFixesLinks)
{
    SignalFixture f;
    auto &s9 = f.layout.signals[9];
    s9.block = 7;
    s9.turnoutField = 3;
    s9.inverted = 0x80;
    linkPartners(f.layout, 9, 4, false);
    f.layout.blocks[7].signal = 9;
    auto v = values("50", "1", "70", "2");
    // When the number changes, the typed section and partner are not applied: block stays 7 and
    // the partner stays 4, although 12 would be refused in a plain edit of this signal. The typed
    // address is applied.
    v.section1 = "8";
    v.partner1 = "12";
    ASSERT_EQ(f.apply(9, 0, v).result, 50);
    const auto &s50 = f.layout.signals[50];
    EXPECT_EQ(s50.block, 7);
    EXPECT_EQ(s50.turnoutField, 3);
    EXPECT_EQ(s50.inverted, 0x80);
    EXPECT_EQ(s50.partnerSignal, 4);
    EXPECT_EQ(s50.type, 7);
    EXPECT_EQ(s50.address, 70);
    // Signal 4 and block 7 refer to the signal by number, so both have to follow it to 50, while
    // number 9 falls back to type 0.
    EXPECT_EQ(f.layout.signals[4].partnerSignal, 50);
    EXPECT_EQ(f.layout.blocks[7].signal, 50);
    EXPECT_EQ(f.layout.signals[9].type, 0);
    EXPECT_EQ(f.layout.signals[50].partCount, 1);
    EXPECT_EQ(f.holders(1, 70, 2), 1);
    // Onto a signal with parts: refused.
    EXPECT_EQ(f.apply(50, 0, values("4", "1", "70", "2")).message, kTextSignalNumberUsed);
}

TEST(SignalDialogApply, NameWithCommaRefused)
{
    SignalFixture f;
    auto v = values("30", "1", "5", "1");
    // The remaining fields are valid, so the focus on Name can be put down to the comma.
    v.name = "a,b";
    EXPECT_EQ(f.apply(0, 2, v).focus, SignalDialogField::Name);
}
