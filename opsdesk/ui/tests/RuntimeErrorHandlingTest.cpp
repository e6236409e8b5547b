#include "DeskTestSupport.h"

namespace opsdesk {
namespace {

using test::waitFor;

class RuntimeErrorHandlingTest : public test::DemoFolderTest {
protected:
    void SetUp() override
    {
        DemoFolderTest::SetUp();
        makeDesk();
        desk->askRuntimeError = [this](const QString &text) {
            shown << text;
            // A second error while the message is up is not shown again.
            desk->HandleRuntimeError(QStringLiteral("second"));
            return retry;
        };
        desk->endProcess = [this] { ++ended; };
    }
    QStringList shown;
    bool retry = true;
    int ended = 0;
};

TEST_F(RuntimeErrorHandlingTest, RetryGoesOnCancelEndsTheProcess)
{
    ASSERT_TRUE(desk->start());
    desk->HandleRuntimeError(QStringLiteral("E: 1"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("E: 1")});
    EXPECT_EQ(ended, 0);
    retry = false;
    desk->HandleRuntimeError(QStringLiteral("E: 2"));
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(ended, 1);
}

TEST_F(RuntimeErrorHandlingTest, AFailedWorkerStepShowsTheMessageAndTheWorkerGoesOn)
{
    ASSERT_TRUE(desk->start());
    // A step that fails inside the worker (stands in for any fault of a command).
    desk->core().stepFailed(std::make_exception_ptr(RuntimeFault(kErrorIntegerDivideByZero, "Integer division by zero")),
                            "command 3");
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("E: C0000094   Integer division by zero       \nM: ")));
    EXPECT_EQ(ended, 0);
    // The worker still takes commands.
    desk->core().PostLogText("weiter");
    QLabel *field = desk->mainWindow()->statusField(5);
    EXPECT_TRUE(waitFor([&] { return field->text().contains(QStringLiteral("weiter")); }));
}

} // namespace
} // namespace opsdesk
