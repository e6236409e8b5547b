#include "TimetableSideWindows.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace automation {
namespace {

TEST(RunnableSequencesWindow, ApplyHandsOverTheTickedBoxes)
{
    common::LanguageTexts texts("opsdesk");
    RunnableSequencesWindow panel(texts, QStringLiteral("Demo.fp3"), {false, true, false});
    EXPECT_TRUE(panel.box(1)->isChecked());
    EXPECT_FALSE(panel.box(2)->isChecked());
    EXPECT_TRUE(panel.windowTitle().endsWith(QStringLiteral("    Demo.fp3")));
    std::vector<std::pair<int, bool>> applied;
    QObject::connect(&panel, &RunnableSequencesWindow::applied,
                     [&](int boxes, bool ctrl) { applied.push_back({boxes, ctrl}); });
    panel.allOnButton()->click();
    panel.applyButton()->click();
    panel.allOffButton()->click();
    panel.applyButton()->click();
    EXPECT_EQ(applied, (std::vector<std::pair<int, bool>>{{0b110, false}, {0, false}}));
}

TEST(TimersWindow, AButtonNamesItsTimer)
{
    common::LanguageTexts texts("opsdesk");
    TimersWindow window(texts);
    std::vector<int> clicked;
    QObject::connect(&window, &TimersWindow::timerClicked, [&](int t) { clicked.push_back(t); });
    EXPECT_EQ(window.button(17)->text(), QStringLiteral("017"));
    window.button(17)->click();
    window.button(255)->click();
    EXPECT_EQ(window.button(0), nullptr);
    EXPECT_EQ(clicked, (std::vector<int>{17, 255}));
}

} // namespace
} // namespace automation
