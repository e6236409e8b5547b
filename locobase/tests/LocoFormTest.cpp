/*
 * Checks how a stored loco record becomes the text form the user edits and how the form becomes a
 * record again, along with the checks on typed values and the rules for driving a loco. The usual
 * path is formFromEntry, a change to one field, then entryFromForm with the original record as its
 * base. The base matters because the form shows rounded text: an unedited field has to come from
 * the base, not from its text. checkForm and driveProblem return a problem or nothing, so a false
 * result means the input is accepted.
 */
#include "locobase/LocoForm.h"

#include "DemoLocos.h"

#include <gtest/gtest.h>

#include <limits>

using namespace locobase;

namespace {

// A form that passes checkForm in format 0, so a test that changes one field knows which field
// caused the refusal.
LocoForm validForm()
{
    LocoForm f;
    f.name = "BR 01";
    f.address = "12";
    f.delay = "5";
    return f;
}

} // namespace

TEST(LocoForm, EveryDemoLocoSurvivesEntryFormEntry)
{
    LocoTexts texts;
    texts.categories[2] = "Diesel";
    for (const LocoRecord &loco : demoLocos()) {
        const LocoForm form = formFromEntry(loco, texts);
        EXPECT_FALSE(checkForm(form, texts)) << loco.name;
        LocoRecord back = entryFromForm(form, loco);
        // The desk's copies of the coupling and whistle flags are written with the form's.
        back.options = loco.options;
        back.flags598 = loco.flags598;
        EXPECT_EQ(back, loco) << loco.name;
    }
}

TEST(LocoForm, RunTimesAreShownInWholeMinutesAndKeptToTheSecondUntilEdited)
{
    LocoRecord loco;
    // 119 s is shown as 1 minute and 6030 s as 100, with the odd seconds cut off. Turning the
    // shown "1" back into seconds would give 60, so the unedited field must return the stored 119.
    loco.runTimeSinceMaintenance = 119;
    loco.totalRunTime = 6030;
    LocoForm form = formFromEntry(loco, LocoTexts());
    EXPECT_EQ(form.runTime, "1");
    EXPECT_EQ(form.totalRunTime, "100");
    const LocoRecord kept = entryFromForm(form, loco);
    EXPECT_EQ(kept.runTimeSinceMaintenance, 119u);
    EXPECT_EQ(kept.totalRunTime, 6030u);
    form.runTime = "2";
    // A typed "0" is a real edit and clears the total; it is not taken for an untouched field.
    form.totalRunTime = "0";
    const LocoRecord edited = entryFromForm(form, loco);
    EXPECT_EQ(edited.runTimeSinceMaintenance, 120u);
    EXPECT_EQ(edited.totalRunTime, 0u);
}

// Fields the user did not touch are written back as they were read, whatever the form's
// rounding; a field edited is taken as typed.
TEST(LocoForm, UntouchedFieldsAreWrittenBackAsRead)
{
    LocoRecord loco;
    loco.inUse = 1;
    loco.name = "E 94";
    loco.sxAddressText = "7";
    loco.defaultDelay = 5;
    loco.options = 0x32;          // coupling in the option byte only, unit 3 without a value
    loco.flags598 = 0x00;
    loco.value204 = 123456789;    // 12345.6789: shown with two decimals
    loco.speeds[0] = 12.34f;      // shown with one decimal
    loco.speeds[1] = 7.05f;
    const LocoForm form = formFromEntry(loco, LocoTexts());
    // Going through the text would lose digits: two decimals cannot give back 12345.6789, nor one
    // decimal 7.05. Equality therefore shows that the values came from the base record.
    EXPECT_EQ(entryFromForm(form, loco), loco);

    LocoForm edited = form;
    // One edited speed must not cause its neighbours to be read from their rounded texts, so speed
    // 0 stays at 12.34.
    edited.speeds[1] = "8";
    const LocoRecord back = entryFromForm(edited, loco);
    EXPECT_FLOAT_EQ(back.speeds[1], 8.0f);
    EXPECT_FLOAT_EQ(back.speeds[0], 12.34f);
    EXPECT_EQ(back.value204, 123456789);
    EXPECT_EQ(back.flags598, 0x00);
}

TEST(LocoForm, SpeedsAreFiniteNumbersInRange)
{
    // A speed has at most one decimal, after a point or a comma, and stays below 10000. A trailing
    // point is accepted but a lone one is not. The empty text counts as valid because a step may
    // have no measured speed. The number 1e39 would not fit a float.
    const std::pair<const char *, bool> cases[] = {
        {"", true},      {"0", true},      {"12", true},     {"12.5", true}, {"12,5", true}, {"9999.9", true},
        {"12.", true},   {"abc", false},   {"-5", false},    {"1e39", false}, {"inf", false}, {"nan", false},
        {"12.55", false}, {"10000", false}, {"1.2.3", false}, {".", false},   {"5 km", false},
    };
    for (const auto &[text, accepted] : cases) {
        EXPECT_EQ(speedOfText(text).has_value(), accepted) << text;
        LocoForm form = validForm();
        // The same text goes through the whole form at index 4, which shows that checkForm agrees
        // with speedOfText and reports which of the speed fields is wrong.
        form.speeds[4] = text;
        const auto problem = checkForm(form, LocoTexts());
        EXPECT_EQ(!problem, accepted) << text;
        if (problem) {
            EXPECT_EQ(problem->field, FormField::Speed) << text;
            EXPECT_EQ(problem->index, 4) << text;
        }
    }
}

TEST(LocoForm, CategoryItems)
{
    LocoTexts texts;
    texts.categories[7] = "Dampf";
    LocoRecord loco;
    const std::pair<int, const char *> cases[] = {{7, "07  Dampf"}, {0, "00 - keine"}, {25, "00 - keine"}};
    for (const auto &[category, shown] : cases) {
        loco.category = uint8_t(category);
        const LocoForm form = formFromEntry(loco, texts);
        EXPECT_EQ(form.category, shown);
        // Shown as none, a number beyond the list stays as stored until another is chosen.
        EXPECT_EQ(entryFromForm(form, loco).category, category);
        LocoForm chosen = form;
        chosen.category = "00 - keine";
        // For 7, choosing "none" differs from the text shown, so 0 is stored. For 25 the form
        // already showed "00 - keine", so the same choice is no edit and 25 stays.
        EXPECT_EQ(entryFromForm(chosen, loco).category, category == 7 ? 0 : category);
    }
}

// The item of no category follows the language; a category's name stays as its user wrote it.
TEST(LocoForm, TheItemOfNoCategoryIsInTheUsersLanguage)
{
    LocoTexts texts;
    // The number before the comma selects the text to replace; 404 is the item of no category. The
    // category line below has a blank before its number, which must not spoil the reading.
    texts.storeLanguageLines({"404, 00 - none"});
    texts.storeCategoryLines({" 03, Dampfloks"});
    EXPECT_EQ(texts.categoryItem(0), "00 - none");
    EXPECT_EQ(texts.categoryItem(21), "00 - none");
    EXPECT_EQ(texts.categoryItem(3), "03  Dampfloks");
}

// An infinite speed (a lap timed at 0 s) shows as an empty field and is kept while the field
// is not edited.
TEST(LocoForm, AnInfiniteSpeedShowsEmptyAndIsKept)
{
    LocoRecord loco;
    loco.inUse = 1;
    loco.name = "E 94";
    loco.sxAddressText = "7";
    loco.defaultDelay = 5;
    loco.speeds[2] = std::numeric_limits<float>::infinity();
    loco.speeds[3] = 40.0f;
    const LocoForm form = formFromEntry(loco, LocoTexts());
    EXPECT_EQ(form.speeds[2], "");
    EXPECT_EQ(form.speeds[3], "40.0");
    EXPECT_FALSE(checkForm(form, LocoTexts()));
    // Infinity compares equal to itself, so comparing whole records also covers the infinite
    // speed.
    EXPECT_EQ(entryFromForm(form, loco), loco);
    LocoForm typed = form;
    typed.speeds[2] = "12.5";
    EXPECT_FLOAT_EQ(entryFromForm(typed, loco).speeds[2], 12.5f);
}

// The throttle and the measurement drive a loco only at an address its format takes (checked
// first) and, on a PC interface, only an SX1 loco.
TEST(LocoForm, DriveProblems)
{
    LocoTexts texts;
    // Text 387 is the title of a refused format and 400 its message. Distinct words here let the
    // test see which text was used.
    texts.storeLanguageLines({"100, Adresse", "387, System", "400, nur Zentrale"});
    struct Case {
        const char *address;
        int format;
        bool station;
        FormField refused;   // None with title 387: the format; Address: the address; else nothing
        bool ok;
    };
    // The rows pair formats with both kinds of connection. Address 100 in format 3 passes at a
    // station and is refused without one, while address 0 in format 3 is refused for its address
    // either way, which fixes the order of the two checks. In format 0 the address 0 is allowed
    // and 112 is too high.
    const Case cases[] = {
        {"100", 0, false, FormField::Name, true},    {"100", 0, true, FormField::Name, true},
        {"0", 0, false, FormField::Name, true},      {"112", 0, true, FormField::Address, false},
        {"100", 3, true, FormField::Name, true},     {"100", 3, false, FormField::None, false},
        {"5", 1, false, FormField::None, false},     {"14", 7, false, FormField::None, false},
        {"0", 3, true, FormField::Address, false},   {"0", 3, false, FormField::Address, false},
        {"", 5, true, FormField::Address, false},    {"10000", 5, true, FormField::Address, false},
    };
    for (const Case &c : cases) {
        const auto problem = driveProblem(c.address, c.format, c.station, texts);
        const std::string what = std::string(c.address) + " / " + std::to_string(c.format);
        ASSERT_EQ(!problem, c.ok) << what;
        // formatDrivable looks at format and connection only. For 112 in format 0 it says yes
        // although driveProblem refuses the address, so it cannot replace that check.
        EXPECT_EQ(formatDrivable(c.format, c.station), c.format == 0 || c.station) << what;
        if (!problem)
            continue;
        EXPECT_EQ(problem->field, c.refused) << what;
        if (c.refused == FormField::None) {
            EXPECT_EQ(problem->titleText, 387) << what;
            EXPECT_EQ(problem->message, "nur Zentrale") << what;
        }
    }
}

TEST(LocoForm, DecimalValueTakesACommaAndShowsTwoDecimals)
{
    LocoForm form = validForm();
    form.value204 = "12,5";
    form.unit = 3;
    const LocoRecord r = entryFromForm(form, LocoRecord());
    // The record holds the value times 10000 as a whole number, so 12,5 becomes 125000. It is
    // shown with a point whatever was typed.
    EXPECT_EQ(r.value204, 125000);
    const LocoForm shown = formFromEntry(r, LocoTexts());
    EXPECT_EQ(shown.value204, "12.50");
    EXPECT_EQ(shown.unit, 3);

    LocoRecord zero = r;
    // A value of 0 shows as an empty field, and its unit shows as 0 even though the record was
    // made with unit 3.
    zero.value204 = 0;
    EXPECT_EQ(formFromEntry(zero, LocoTexts()).value204, "");
    EXPECT_EQ(formFromEntry(zero, LocoTexts()).unit, 0);
}

TEST(LocoForm, AddressGoesToTheFieldOfTheFormat)
{
    LocoRecord base;
    // The base already has an SX address, so the test can see that a format 5 address goes to
    // decoderAddress and leaves the SX text as it was.
    base.sxAddressText = "7";
    LocoForm form = validForm();
    form.format = 5;
    form.address = "1234";
    const LocoRecord dcc = entryFromForm(form, base);
    EXPECT_EQ(dcc.decoderAddress, 1234);
    EXPECT_EQ(dcc.sxAddressText, "7");
    EXPECT_EQ(dcc.flags598 & 0x01, 0x01);
    EXPECT_EQ(formFromEntry(dcc, LocoTexts()).address, "1234");
}

TEST(LocoForm, CouplingAndWhistleAreWhereTheDeskReadsThem)
{
    LocoForm form = validForm();
    form.coupling = true;
    form.whistle = true;
    form.check519 = true;
    const LocoRecord r = entryFromForm(form, LocoRecord());
    EXPECT_TRUE(r.electricCoupling());
    EXPECT_TRUE(r.whistle());
    // 0x0E is 0x02 + 0x04 + 0x08. The whistle is 0x04, as the second half shows: without the
    // coupling the other two bits go, although check519 is still set.
    EXPECT_EQ(r.flags598, 0x0E);

    form.coupling = false;   // 519 counts only with 518
    EXPECT_EQ(entryFromForm(form, LocoRecord()).flags598, 0x04);
}

TEST(LocoForm, ChecksRefuseWhatTheRecordCannotHold)
{
    LocoTexts texts;
    struct Case {
        const char *what;
        void (*change)(LocoForm &);
        FormField field;
    };
    // Many refused values lie just past a limit whose accepted side is in the second table: 279621
    // and 279620 minutes, -16384 and -16383, 10000 and 9999. In seconds the two run times are
    // 16,777,260 and 16,777,200, with 2^24 = 16,777,216 between them. Address rules depend on the
    // format: 112 is refused in format 0 and accepted in format 1, and 0 the other way round.
    const Case cases[] = {
        {"empty name", [](LocoForm &f) { f.name = "  "; }, FormField::Name},
        {"empty address", [](LocoForm &f) { f.address = ""; }, FormField::Address},
        {"delay below 2", [](LocoForm &f) { f.delay = "1"; }, FormField::Delay},
        {"delay above 127", [](LocoForm &f) { f.delay = "128"; }, FormField::Delay},
        {"SX1 address 112", [](LocoForm &f) { f.address = "112"; }, FormField::Address},
        {"interval 40000", [](LocoForm &f) { f.interval = "40000"; }, FormField::Interval},
        {"run time", [](LocoForm &f) { f.runTime = "279621"; }, FormField::RunTime},
        {"field 513", [](LocoForm &f) { f.value169 = "128"; }, FormField::Value169},
        {"field 515", [](LocoForm &f) { f.topSpeed = "32768"; }, FormField::TopSpeed},
        {"adjustment 1500", [](LocoForm &f) { f.timerAdjustment = "1500"; }, FormField::TimerAdjustment},
        {"adjustment -16384", [](LocoForm &f) { f.timerAdjustment = "-16384"; }, FormField::TimerAdjustment},
        {"negative address", [](LocoForm &f) { f.address = "-5"; }, FormField::Address},
        {"negative long address", [](LocoForm &f) { f.format = 5; f.address = "-1"; }, FormField::Address},
        {"long address 10000", [](LocoForm &f) { f.format = 5; f.address = "10000"; }, FormField::Address},
        {"long address 12345", [](LocoForm &f) { f.format = 5; f.address = "12345"; }, FormField::Address},
        // Address 0 is DCC's broadcast address; the desk logs no loco on there.
        {"DCC address 0", [](LocoForm &f) { f.format = 3; f.address = "0"; }, FormField::Address},
        {"SX2 address 0", [](LocoForm &f) { f.format = 1; f.address = "0"; }, FormField::Address},
        {"Motorola address 0", [](LocoForm &f) { f.format = 7; f.address = "0"; }, FormField::Address},
        {"long address 0", [](LocoForm &f) { f.format = 5; f.address = "000"; }, FormField::Address},
    };
    for (const Case &c : cases) {
        LocoForm form = validForm();
        c.change(form);
        const auto problem = checkForm(form, texts);
        // Must be an ASSERT, because the next line reads the problem.
        ASSERT_TRUE(problem) << c.what;
        EXPECT_EQ(problem->field, c.field) << c.what;
    }
    // None only fills the field column here; the loop below does not read it.
    const Case accepted[] = {
        {"SX2 address 112", [](LocoForm &f) { f.format = 1; f.address = "112"; }, FormField::None},
        {"interval 32767", [](LocoForm &f) { f.interval = "32767"; }, FormField::None},
        {"run time", [](LocoForm &f) { f.runTime = "279620"; }, FormField::None},
        {"adjustment -16383", [](LocoForm &f) { f.timerAdjustment = "-16383"; }, FormField::None},
        {"adjustment 1000", [](LocoForm &f) { f.timerAdjustment = "1000"; }, FormField::None},
        {"long address 9999", [](LocoForm &f) { f.format = 5; f.address = "9999"; }, FormField::None},
        {"SX1 address 0", [](LocoForm &f) { f.address = "0"; }, FormField::None},
        {"DCC address 1", [](LocoForm &f) { f.format = 3; f.address = "1"; }, FormField::None},
    };
    for (const Case &c : accepted) {
        LocoForm form = validForm();
        c.change(form);
        EXPECT_FALSE(checkForm(form, texts)) << c.what;
    }
}

TEST(LocoForm, MaintenanceDue)
{
    // An interval of 0 switches the reminder off whatever the run time. Otherwise maintenance is
    // due as soon as the run time reaches the interval, so 600 of 600 is due and 599 is not.
    EXPECT_FALSE(maintenanceDue(0, 600));
    EXPECT_TRUE(maintenanceDue(600, 600));
    EXPECT_FALSE(maintenanceDue(600, 599));
}

TEST(LocoForm, UsedSpeedStepsOfTheFormats)
{
    // Code that scales a speed has to ask for the format's count: step 28 is the top in format 3
    // but not in format 0, which has 31.
    EXPECT_EQ(usedSpeedSteps(0), 31);
    EXPECT_EQ(usedSpeedSteps(1), 31);
    EXPECT_EQ(usedSpeedSteps(2), 14);
    EXPECT_EQ(usedSpeedSteps(3), 28);
}
