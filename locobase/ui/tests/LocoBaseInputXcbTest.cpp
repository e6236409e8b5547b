// Typing, focus and clicks in locobase's form as the user's X server delivers them.
#include "LocoBaseStartFixture.h"

#include "common/ui/RealInput.h"
#include "common/ui/StoredValuesInput.h"

namespace input = common::ui::test;

namespace {

// The main window shown with the X focus; then a click into the field gives it the focus.
bool focusField(LocoBaseController &program, QWidget *field)
{
    if (!input::showFocused(*program.window()))
        return false;
    if (!input::clickAt(field))
        return false;
    return input::waitFor([field] { return field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()); });
}

} // namespace

// The form offers the first name that begins with what was typed, its rest selected; a key
// typed then replaces the offer. Qt's own completer must not add its completion to it.
TEST_F(LocoBaseStart, TypingANameReplacesTheOfferedCompletion)
{
    startWith("KVAMenu");
    QComboBox *name = form().nameCombo();
    ASSERT_TRUE(focusField(*program, name));
    ASSERT_TRUE(input::typeText(QStringLiteral("B")));
    EXPECT_TRUE(input::waitFor([&] { return form().nameText() == "BR 218"; })) << form().nameText().toStdString();
    EXPECT_EQ(form().nameEdit()->selectedText(), "R 218");
    ASSERT_TRUE(input::typeText(QStringLiteral("ad")));
    EXPECT_TRUE(input::waitFor([&] { return form().nameText() == "Bad"; })) << form().nameText().toStdString();
    EXPECT_FALSE(program->book().editing());
}

TEST_F(LocoBaseStart, SpeedFieldsTakeOnlyFiniteNumbersInRange)
{
    startWith("E 94");
    QLineEdit *speed = form().speedField(3);
    ASSERT_TRUE(focusField(*program, speed));
    speed->clear();
    ASSERT_TRUE(input::typeText(QStringLiteral("-a1e2.55")));
    EXPECT_TRUE(input::waitFor([&] { return speed->text() == "12.5"; })) << speed->text().toStdString();
}

// A click into the total run time while Ctrl is held offers to set it to zero; a click without
// Ctrl asks nothing.
TEST_F(LocoBaseStart, TheTotalRunTimeFocusedWithCtrlIsSetToZeroWhenTheUserAgrees)
{
    std::vector<LocoRecord> locos = decodeDatabase(bytesOf(m_dir / kLocoDatabaseFileName));
    ASSERT_FALSE(locos.empty());
    locos[0].totalRunTime = 600 * 60;
    locos[0].runTimeSinceMaintenance = 0;   // the total is never read below it
    ASSERT_TRUE(common::writeFileAtomic((m_dir / kLocoDatabaseFileName).string(), encodeDatabase(locos)).ok);
    int asked = 0;
    prompts.askYesNo = [&asked, this](const QString &, const QString &) {
        ++asked;
        return yes;
    };
    startWith(locos[0].name);
    QLineEdit *total = form().totalRunTimeEdit();
    ASSERT_EQ(total->text(), "600");
    ASSERT_TRUE(input::showFocused(*program->window()));
    // Each time the field gets the focus anew: from the name field, by a click.
    const auto clickTotal = [&](bool ctrl) {
        input::clickAt(form().nameEdit());
        input::waitFor([&] { return form().nameEdit()->hasFocus(); });
        if (ctrl)
            input::xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
        input::clickAt(total);
        input::waitFor([&] { return total->hasFocus(); });
        if (ctrl)
            input::xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
        QApplication::processEvents();
    };
    clickTotal(false);
    EXPECT_EQ(asked, 0);
    yes = false;
    clickTotal(true);
    EXPECT_TRUE(input::waitFor([&] { return asked == 1; }));
    EXPECT_EQ(total->text(), "600");
    yes = true;
    clickTotal(true);
    EXPECT_TRUE(input::waitFor([&] { return asked == 2; }));
    EXPECT_EQ(total->text(), "0");
    program->window()->saveAction->trigger();
    LocoBook book((m_dir / kLocoDatabaseFileName).string());
    ASSERT_TRUE(book.load([](int64_t) { return false; }).ok);
    ASSERT_TRUE(book.findByName(locos[0].name));
    EXPECT_EQ(book.current()->totalRunTime, 0u);
}

// A quick user's Ctrl+click into the total run time: Ctrl is let go at once, before the program
// handles the click. The offer still comes, as Ctrl is taken from the click.
TEST_F(LocoBaseStart, TheTotalRunTimeClickedWithCtrlLetGoAtOnceOffersZero)
{
    std::vector<LocoRecord> locos = decodeDatabase(bytesOf(m_dir / kLocoDatabaseFileName));
    ASSERT_FALSE(locos.empty());
    locos[0].totalRunTime = 600 * 60;
    locos[0].runTimeSinceMaintenance = 0;
    ASSERT_TRUE(common::writeFileAtomic((m_dir / kLocoDatabaseFileName).string(), encodeDatabase(locos)).ok);
    int asked = 0;
    prompts.askYesNo = [&asked](const QString &, const QString &) {
        ++asked;
        return true;
    };
    startWith(locos[0].name);
    QLineEdit *total = form().totalRunTimeEdit();
    ASSERT_EQ(total->text(), "600");
    ASSERT_TRUE(focusField(*program, form().nameEdit()));
    ASSERT_TRUE(input::clickHolding(QStringLiteral("ctrl"), total));
    ASSERT_TRUE(input::waitFor([&] { return total->hasFocus(); }));
    EXPECT_TRUE(input::waitFor([&] { return asked == 1; }));
    EXPECT_EQ(total->text(), "0");
}

// The text fields refuse characters the code page cannot hold as they are typed; lengths count
// characters: ten of them fit a name, even where UTF-8 needs two bytes.
TEST_F(LocoBaseStart, TextFieldsRefuseCharactersCodePage1252CannotHold)
{
    startWith("E 94");
    for (QLineEdit *edit : {form().text32Edit(), form().nameEdit()}) {
        ASSERT_TRUE(focusField(*program, edit));
        ASSERT_TRUE(input::pressKeys(QStringLiteral("ctrl+a"))); // the typing replaces what the field holds
        ASSERT_TRUE(input::typeText(QStringLiteral("Łódź")));
        EXPECT_TRUE(input::waitFor([&] { return edit->text() == QStringLiteral("ód"); })) << edit->text().toStdString();
    }
    ASSERT_TRUE(input::pressKeys(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(input::typeText(QStringLiteral("ÄÖÜäöüßéèêx")));
    EXPECT_TRUE(input::waitFor([&] { return form().nameText() == QStringLiteral("ÄÖÜäöüßéèê"); }))
        << form().nameText().toStdString();
}

// Every demo loco's stored values gone through with the keys and nothing typed: Return in each
// field of the form in turn, reached with Tab (its text selected, as the user finds it),
// changes nothing the form shows, and saving writes the database read, byte for byte. (The
// category list once completed a Tab-selected category to its first entry on Return.)
class FormOfEachLoco : public LocoBaseStart, public ::testing::WithParamInterface<int> {};

TEST_P(FormOfEachLoco, ReturnInEveryFieldOfTheFormKeepsTheDatabaseByteForByte)
{
    const std::string before = bytesOf(m_dir / kLocoDatabaseFileName);
    startWith("KVAMenu");
    ASSERT_LT(GetParam(), program->book().count());
    ASSERT_TRUE(input::showFocused(*program->window()));
    program->window()->firstAction->trigger();
    for (int i = 0; i < GetParam(); ++i)
        program->window()->nextAction->trigger();
    const QString name = form().nameText();
    const QStringList faults = input::returnInEveryField(&form(), form().nameCombo(), name);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    program->window()->saveAction->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(bytesOf(m_dir / kLocoDatabaseFileName) == before) << name.toStdString();
}

// The demo's four locos.
INSTANTIATE_TEST_SUITE_P(DemoLocos, FormOfEachLoco, ::testing::Range(0, 4));
