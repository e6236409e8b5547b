/*
 * Covers both halves of binding an element to a bus bit. First checkTypedBinding turns the typed
 * number, line, address and bit into values or names the first field at fault; then rebindElement
 * moves the element's entry in the AddressIndex from its old bit to the new one. A refused change
 * has to leave the index untouched. Bindings count bits from 1, the index counts them from 0.
 */
#include "trackdraw/ElementBinding.h"

#include <gtest/gtest.h>

namespace element_binding_test {

using namespace trackdraw;
using namespace buslink;

TEST(ElementBinding, TypedValuesAreCheckedFieldByField)
{
    // The typed strings stand in the order number, line, address, bit. For a rejected input, field
    // says where the fault is and text which message belongs to it.
    struct Case {
        TypedBinding typed;
        BindingField field;
        int text;
    };
    const Case cases[] = {
        {{"5", "1", "20", "3"}, BindingField::None, 0},
        {{" 5 ", "", "", ""}, BindingField::None, 0},           // no address: bit may stay empty
        {{"", "1", "20", "3"}, BindingField::Number, kTextNumberZero},
        {{"0", "1", "20", "3"}, BindingField::Number, kTextNumberZero},
        {{"x5", "1", "20", "3"}, BindingField::Number, kTextNumberZero},
        {{"10", "1", "20", "3"}, BindingField::Number, kTextNumberTooHigh},
        {{"5", "9", "20", "3"}, BindingField::Line, kTextBadLine},
        {{"5", "-1", "20", "3"}, BindingField::Line, kTextBadLine},
        {{"5", "1", "112", "3"}, BindingField::Address, kTextBadAddress},
        {{"5", "1", "300", "3"}, BindingField::Address, kTextBadAddress},   // would wrap in a byte
        {{"5", "1", "2a", "3"}, BindingField::Address, kTextBadAddress},
        {{"5", "1", "20", "9"}, BindingField::Bit, kTextBadBit},
        {{"5", "1", "20", "0"}, BindingField::Bit, kTextBadBit},
        {{"5", "1", "20", ""}, BindingField::Bit, kTextBadBit},
    };
    for (const Case &c : cases) {
        // The second argument is the highest element number allowed: "9" passes below and "10" is
        // too high.
        const CheckedBinding checked = checkTypedBinding(c.typed, 9);
        EXPECT_EQ(checked.field, c.field) << c.typed.number << "/" << c.typed.line << "/" << c.typed.address;
        EXPECT_EQ(checked.text, c.text) << c.typed.number << "/" << c.typed.address;
    }
    const CheckedBinding fine = checkTypedBinding({"9", "8", "111", "8"}, 9);
    EXPECT_TRUE(fine.ok());
    EXPECT_EQ(fine.number, 9);
    EXPECT_EQ(fine.binding, (Binding{8, 111, 8}));
}

namespace {

// Index with two sections and a turnout, where section 4 and turnout 7 share a bit from the start.
// The prompts capture this to collect error texts, so a copied fixture would still report into the
// original's list.
struct RebindFixture {
    diagram::Layout layout;
    AddressIndex index;
    std::vector<std::string> errors;
    AddressCheckPrompts prompts{[this](const std::string &, const std::string &text) { errors.push_back(text); },
                                [](const std::string &, const std::string &) { return true; }};
    TextLookup text = [](int n) { return n == 787 ? std::string("in use: # by #.") : std::string(); };

    RebindFixture()
    {
        // The last argument is the bit counted from 0, so 0 here is bit 1 in a Binding.
        index.AddElementAssignment(KindBlock, 3, 1, 20, 0);   // section 3 on 1:20:1
        index.AddElementAssignment(KindBlock, 4, 1, 30, 1);   // section 4 on 1:30:2
        index.AddElementAssignment(KindTurnout, 7, 1, 30, 1); // turnout 7 shares it
    }
    bool rebind(int oldNumber, Binding from, int newNumber, Binding to)
    {
        return rebindElement(index, layout, text, prompts, KindBlock, oldNumber, from, newNumber, to, 1);
    }
    // Takes the bit as a Binding has it, from 1, and subtracts one for the index. It looks for
    // sections only, so the turnout on the shared bit never counts as a match.
    bool holds(int number, int line, int address, int bit) const
    {
        for (const auto &e : index.cell(line, address, bit - 1))
            if (e.kind == KindBlock && e.number == number)
                return true;
        return false;
    }
};

} // namespace

TEST(ElementBinding, ChangedBitMovesTheEntry)
{
    RebindFixture f;
    EXPECT_TRUE(f.rebind(3, {1, 20, 1}, 3, {2, 40, 5}));
    EXPECT_FALSE(f.holds(3, 1, 20, 1));
    EXPECT_TRUE(f.holds(3, 2, 40, 5));
    EXPECT_TRUE(f.errors.empty());
}

TEST(ElementBinding, BitOfAnotherElementIsRefusedAndNothingChanges)
{
    RebindFixture f;
    // Bit 1:30:2 already belongs to section 4 and turnout 7. The refusal must come before the old
    // entry is removed, otherwise section 3 would end up with no bit at all.
    EXPECT_FALSE(f.rebind(3, {1, 20, 1}, 3, {1, 30, 2}));
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_TRUE(f.holds(3, 1, 20, 1));
    EXPECT_EQ(f.index.count(1, 30, 1), 2);
}

TEST(ElementBinding, UnchangedSharedBitIsKeptAndRenumberFollows)
{
    RebindFixture f;
    // The bit is shared with turnout 7, but because the binding stays the same this raises no
    // error, not even when the section gets a new number.
    EXPECT_TRUE(f.rebind(4, {1, 30, 2}, 4, {1, 30, 2}));
    EXPECT_TRUE(f.rebind(4, {1, 30, 2}, 9, {1, 30, 2}));
    EXPECT_TRUE(f.errors.empty());
    EXPECT_FALSE(f.holds(4, 1, 30, 2));
    EXPECT_TRUE(f.holds(9, 1, 30, 2));
}

TEST(ElementBinding, UnboundEndsAddOrRemoveNothing)
{
    RebindFixture f;
    // Address 0 means not bound. The old entry is removed and none is added, which leaves the bit
    // empty.
    EXPECT_TRUE(f.rebind(3, {1, 20, 1}, 3, {1, 0, 0}));
    EXPECT_EQ(f.index.count(1, 20, 0), 0);
    // The reverse case: a default Binding has no old entry to remove, so only the new one is
    // added.
    EXPECT_TRUE(f.rebind(5, {}, 5, {1, 50, 1}));
    EXPECT_TRUE(f.holds(5, 1, 50, 1));
}

} // namespace element_binding_test
