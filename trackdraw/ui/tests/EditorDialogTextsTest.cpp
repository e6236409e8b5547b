#include "EditorFixture.h"

#include "BlockDialog.h"
#include "LevelCrossingDialog.h"
#include "LevelCrossingTools.h"
#include "LedEditor.h"
#include "PushButtonTools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <map>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

using DialogTexts = Editor;

QString say(EditorController &e, int n)
{
    return QString::fromStdString(e.texts().text(n));
}

} // namespace

// Every field and button of the section dialog explains itself, and a new section starts on
// the bus line of the diagram's sections (the demo's are on line 1).
TEST_F(DialogTexts, TheSectionDialogHasItsTooltipsAndANewSectionStartsOnTheDiagramsLine)
{
    EditorController &e = start();
    std::vector<std::pair<QString, QString>> tips;
    QString line;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<BlockDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        line = dialog->findChild<QComboBox *>(QStringLiteral("line"))->currentText();
        for (const char *name : {"number", "shortName", "line", "address", "bit", "firstNumber", "secondNumber",
                                 "description", "firstOption", "secondOption", "ok", "cancel", "learn"}) {
            auto *w = dialog->findChild<QWidget *>(QLatin1String(name));
            tips.emplace_back(QLatin1String(name), w ? w->toolTip() : QStringLiteral("(no such field)"));
        }
        dialog->reject();
    });
    e.openBlockDialog(0);
    EXPECT_EQ(line, QStringLiteral("1"));
    for (const auto &[name, tip] : tips)
        EXPECT_FALSE(tip.trimmed().isEmpty()) << name.toStdString();
    EXPECT_EQ(tips[7].second, say(e, 108) + QLatin1Char('\n') + say(e, 113));
    EXPECT_EQ(tips[0].second, say(e, 100) + QLatin1Char('\n') + say(e, 101));
}

// The captions "Number 1", "Number 2", "Option 1" and "Option 2" of the section dialog say
// what the values mean, in every language.
TEST_F(DialogTexts, TheSectionDialogsNumbersAndOptionsExplainTheirMeaningAtTheirCaptions)
{
    EditorController &e = start();
    for (int language = 1; language <= 4; ++language) {
        SCOPED_TRACE(language);
        e.switchLanguage(language);
        std::map<QString, QString> captionTips;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<BlockDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (QLabel *label : dialog->findChildren<QLabel *>())
                captionTips[label->text()] = label->toolTip();
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
                captionTips[box->text()] = box->toolTip();
            dialog->reject();
        });
        e.openBlockDialog(0);
        const std::pair<int, int> captions[] = {{133, 109}, {134, 111}, {710, 711}, {712, 713}};
        for (const auto &[caption, meaning] : captions) {
            SCOPED_TRACE(caption);
            ASSERT_EQ(captionTips.count(say(e, caption)), 1u);
            EXPECT_TRUE(captionTips[say(e, caption)].endsWith(say(e, meaning)));
            EXPECT_GT(say(e, meaning).size(), 40) << "says what the value does";
        }
    }
}

// The level-crossing dialog says what its track sections do, its sentence in one paragraph
// (the two texts it is made of joined, never a line break between them), each paragraph
// wrapped only between words.
TEST_F(DialogTexts, TheLevelCrossingDialogExplainsItsSections)
{
    EditorController &e = start();
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<LevelCrossingDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->isVisible())
                shown << label->text();
        dialog->reject();
    });
    e.command(26);
    ASSERT_EQ(e.levelCrossingTools().mode(), LevelCrossingTools::Mode::PlaceBar);
    e.sheetClicked(600, 700, Qt::LeftButton, Qt::NoModifier);
    for (int n : {637, 638, 639})
        EXPECT_FALSE(say(e, n).isEmpty()) << n;
    EXPECT_TRUE(shown.contains(say(e, 637).trimmed() + ' ' + say(e, 638).trimmed())) << shown.join('\n').toStdString();
    EXPECT_TRUE(shown.contains(say(e, 639).trimmed())) << shown.join('\n').toStdString();
}

// The LED dialog shows the ranges of its fields beside them, as the push-button dialog does.
TEST_F(DialogTexts, TheLedAndPushButtonDialogsShowTheirFieldsRanges)
{
    EditorController &e = start();
    const QStringList ranges{say(e, 426) + QStringLiteral("511 )"), say(e, 423), say(e, 425),
                             say(e, 426) + QStringLiteral("103 )")};
    for (const bool led : {true, false}) {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            for (QLabel *label : dialog->findChildren<QLabel *>())
                shown << label->text();
            dialog->close();
        });
        const diagram::Layout &layout = e.document().layout();
        if (led)
            e.leds()->openDialog(1, layout.leds[1].firstPart);
        else
            e.pushButtonTools().openDialog(1, layout.buttons[1].firstPart);
        for (const QString &range : ranges)
            EXPECT_TRUE(shown.contains(range)) << (led ? "LED " : "push button ") << range.toStdString();
    }
}
