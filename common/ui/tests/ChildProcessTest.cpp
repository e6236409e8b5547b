// Ending the child processes of a test: a child that is slow to quit, or does not quit at
// all, ends without Qt's warning about a QProcess destroyed while its child runs (the test
// main fails a test on that warning).
#include "common/ui/QtTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>

#include <sys/types.h>

using common::ui::test::ChildProcess;
using common::ui::test::stopChild;

namespace {

struct StopCase {
    const char *name;
    const char *script;      // run by sh -c
    QByteArray quitLine;
    QProcess::ExitStatus status;
    int exitCode;            // the exit code, or the signal that ended the child
    int limitMs;             // short where the child waits out the limits
};

class StopChild : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopChild, EndsTheChildHoweverSlowlyItQuits)
{
    const StopCase &c = GetParam();
    auto child = std::make_unique<ChildProcess>(c.quitLine, c.limitMs);
    child->start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromUtf8(c.script)});
    ASSERT_TRUE(child->waitForStarted(30000));
    // The child has set up its signal handling once it says so.
    ASSERT_TRUE(child->waitForReadyRead(30000));
    child->stop();
    EXPECT_EQ(child->state(), QProcess::NotRunning);
    EXPECT_EQ(child->exitStatus(), c.status);
    EXPECT_EQ(child->exitCode(), c.exitCode);
    child.reset();   // no warning: the child has ended
}

INSTANTIATE_TEST_SUITE_P(
    Children, StopChild,
    ::testing::Values(
        // Takes the quit line before its input ends.
        StopCase{"QuitLine", "echo up; read line; [ \"$line\" = quit ] && exit 7; exit 1", "quit\n",
                 QProcess::NormalExit, 7, 30000},
        // Ends when its input ends.
        StopCase{"EndOfInput", "echo up; exec cat > /dev/null", {}, QProcess::NormalExit, 0, 30000},
        // Ignores its input; terminated.
        StopCase{"Terminated", "echo up; exec sleep 100000", {}, QProcess::CrashExit, SIGTERM, 1000},
        // Ignores its input and SIGTERM; killed.
        StopCase{"Killed", "trap '' TERM; echo up; exec sleep 100000", "quit\n", QProcess::CrashExit, SIGKILL, 1000}),
    [](const ::testing::TestParamInfo<StopCase> &info) { return std::string(info.param.name); });

TEST(StopChild, AChildNeverStartedOrAlreadyEndedIsLeftAlone)
{
    QProcess never;
    stopChild(never);
    EXPECT_EQ(never.state(), QProcess::NotRunning);

    QProcess ended;
    ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 5")});
    ASSERT_TRUE(ended.waitForFinished(30000));
    stopChild(ended);
    EXPECT_EQ(ended.exitCode(), 5);
}

// Leaving the scope, a test that ended half-way included, stops the child.
TEST(StopChild, TheChildEndsWithItsScope)
{
    qint64 pid = 0;
    {
        ChildProcess child(QByteArray(), 1000);
        child.start(QStringLiteral("sleep"), {QStringLiteral("100000")});
        ASSERT_TRUE(child.waitForStarted(30000));
        pid = child.processId();
    }
    ASSERT_GT(pid, 0);
    // The child was ended and reaped: its process id names no process any more.
    EXPECT_EQ(::kill(pid_t(pid), 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
