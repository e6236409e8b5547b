/*
 * Lets timetable tests run a TimetableRunner against a host that answers from plain fields and
 * records what it is told. A test fills the fields of FakeHost, writes lines built by actionLine
 * into the folder and calls start, which loads the file and switches the timetable on. From there
 * turns moves both the rotation and the clock, so time passes when the test says so and not by
 * itself. The test then compares the recorded lists or the runner's own state.
 */
#pragma once

// A fake desk for the timetable: bus image, diagram, loco list and every view recorded;
// a fake clock; timetable files written into a temporary folder.
#include "kvtest/ShippedDeskTexts.h"
#include "automation/LocoList.h"
#include "automation/TimetableRunner.h"
#include "common/LanguageTexts.h"
#include "common/TextLines.h"
#include "diagram/Layout.h"
#include "platform/Clock.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace automation::test {

using kvtest::shippedDeskTexts;

// Slot 255 means that no slot has been given; a sequence of a freshly read timetable holds the
// same value. A test sets another number to let the next request succeed. The slot passed to
// slotValues is ignored, so one set of values answers for whichever slot is asked.
struct FakeRegistry final : SequenceLocoRegistry {
    int slot = 255;
    SlotValues values;
    int RegisterSequenceLoco(int, int, const std::string &) override { return slot; }
    SlotValues slotValues(int) const override { return values; }
};

// Records the loco commands the interpreter hands on.
struct FakeLocoCommands final : TimetableLocoCommands {
    std::vector<int> executed;   // command ids
    int switchedOff = 0;
    // Both kinds of loco command go into the one list, so a test sees their order but not which of
    // the two methods was called. The step is left as it came.
    void ExecuteLocoCommand(Step &step) override { executed.push_back(step.action.commandId); }
    void ExecuteLocoNameCommand(Step &step) override { executed.push_back(step.action.commandId); }
    void timetableSwitchedOff() override { ++switchedOff; }
};

struct FakeObjectCommands final : TimetableObjectCommands {
    std::vector<int> executed;   // command ids
    void ExecuteObjectCommand(TimetableLocoCommands::Step &step) override { executed.push_back(step.action.commandId); }
};

struct FakeHost final : TimetableHost, common::LogSink {
    // The key is the bus line, then the address. An address without an entry reads as 0, so a test
    // enters just the values it needs.
    std::map<std::pair<int, int>, int> bus;
    diagram::Layout layoutData;
    bool withLayout = true;
    LocoList locos{[](int n) { return "T" + std::to_string(n); }, *this};
    FakeRegistry registry;
    std::vector<std::string> logLines;
    std::vector<MonitorRow> rows;   // in the order inserted
    std::vector<std::string> trace;
    std::vector<bool> buttons;
    std::vector<FieldView> fields;
    std::vector<std::pair<int, int>> netMessages;
    bool sound = true;
    SoundResult soundResult = SoundResult::Played;
    std::vector<std::string> played;
    std::string folder;

    void log(const std::string &line) override { logLines.push_back(line); }
    // The desk's shipped texts when a test loads them (useDeskLanguage), else "T" + the number.
    const common::LanguageTexts *texts = nullptr;
    // Without loaded texts the number itself appears: text 406 reads "T406", so a test can check
    // which text was chosen without knowing its wording.
    std::string uiText(int number) const override { return texts ? texts->uiText(number) : "T" + std::to_string(number); }
    // Goes into the same list as log() and timetableNotOpened(), so logged() finds a line
    // whichever way it came.
    void writeOperationLog(const std::string &text) override { logLines.push_back(text); }
    int busValue(int line, int address) const override
    {
        auto it = bus.find({line, address});
        return it == bus.end() ? 0 : it->second;
    }
    const diagram::Layout *layout() const override { return withLayout ? &layoutData : nullptr; }
    const LocoList *locoList() const override { return &locos; }
    SequenceLocoRegistry &locoRegistry() override { return registry; }
    FakeLocoCommands locoCommandLog;
    TimetableLocoCommands &locoCommands() override { return locoCommandLog; }
    FakeObjectCommands objectCommandLog;
    TimetableObjectCommands &objectCommands() override { return objectCommandLog; }
    std::string helpText(int number) const override { return "help " + std::to_string(number); }
    int secondsTimer = 0, shortTimer = 0;
    int secondsTimerCorrection() const override { return secondsTimer; }
    int shortTimerCorrection() const override { return shortTimer; }
    bool soundAvailable() const override { return sound; }
    SoundResult playSound(const std::string &path, bool repeat) override
    {
        // Sounds, stops, volumes and beeps share this list, so their order among each other can be
        // compared too.
        played.push_back(path + (repeat ? " repeat" : ""));
        return soundResult;
    }
    void stopSound() override { played.push_back("stop"); }
    bool soundPlaying() const override { return false; }
    void setSoundVolume(int l, int r) override { played.push_back("volume " + std::to_string(l) + " " + std::to_string(r)); }
    void beep(int hz, int ms) override { played.push_back("beep " + std::to_string(hz) + " " + std::to_string(ms)); }
    std::string timeOfDay() const override { return "12:00:00"; }
    std::string dateTime() const override { return "12.12.2026 12:00:00"; }
    std::string logFolder() const override { return folder; }
    bool traceOn() const override { return true; }
    void appendTrace(const std::string &line) override { trace.push_back(line); }
    void setHighPriority(bool) override {}
    void drawDisplayText(int display, const std::string &text) override
    {
        displayTexts.push_back(std::to_string(display) + " " + text);
    }
    std::vector<std::string> displayTexts;
    void sendNetStateMessage(int mode, int running) override { netMessages.push_back({mode, running}); }
    int writesDropped = 0;   // times the timetable's waiting writes were dropped
    void dropTimetableWrites() override { ++writesDropped; }
    // Rows pile up over the calls; a test that wants the newest one looks at the back.
    void monitorRows(const std::vector<MonitorRow> &r) override { rows.insert(rows.end(), r.begin(), r.end()); }
    void timetableButton(bool pressed) override { buttons.push_back(pressed); }
    std::vector<std::pair<int, bool>> flags;
    void flagShown(int flag, bool set) override { flags.push_back({flag, set}); }
    std::vector<std::pair<int, int>> countersShown;
    void counterShown(int counter, int value) override { countersShown.push_back({counter, value}); }
    std::vector<std::string> clock;
    void clockStatus(const std::string &status, const std::string &title) override { clock.push_back(status + "|" + title); }
    void timetableField(const FieldView &view) override { fields.push_back(view); }
    void timetableReloaded() override {}
    void timetableNotOpened(const std::string &text) override { logLines.push_back(text); }
    bool logged(const std::string &part) const
    {
        for (const auto &l : logLines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

// One action line of the file: sequence, line, command id, mask and the fields between.
inline std::string actionLine(int s, int line, const std::string &group, const std::string &command, int id,
                              const std::string &p1 = "", const std::string &p2 = "", const std::string &p3 = "",
                              int thenLine = 0, int elseLine = 0, int mask = 0, const std::string &comment = "")
{
    // Fills with blanks on the left up to w characters. A longer number is written whole, so an
    // oversized line number reaches the reader uncut.
    auto pad = [](int v, size_t w) {
        std::string t = std::to_string(v);
        return std::string(t.size() < w ? w - t.size() : 0, ' ') + t;
    };
    // Sixteen fields, each closed by a comma, the last one too. The third is left empty, and A, B
    // and C are the labels before the three parameters. Sequence and line are padded as in a saved
    // timetable, so a saved line can be compared with this text directly.
    return pad(s, 2) + ", " + pad(line, 5) + ",," + group + "," + command + ",A," + p1 + ",B," + p2 + ",C," + p3 + "," +
           std::to_string(thenLine) + "," + std::to_string(elseLine) + "," + comment + "," + std::to_string(id) + "," +
           std::to_string(mask) + ",";
}

class TimetableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = kvtest::makeTempFolder("kv_timetable").string();
        // The folder is logged as it stands here, closing slash included, and tests compare it in
        // that form.
        host.folder = m_dir + "/";
        // A fixed seed keeps the random counter values the same from run to run.
        runner.seedRandom(7);
    }
    void TearDown() override { kvtest::removeTempFolder(m_dir); }

    std::string write(const std::string &name, const std::vector<std::string> &lines)
    {
        const std::string path = m_dir + "/" + name;
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a string cannot do.
        EXPECT_TRUE(common::writeTextLines(path, lines).ok);
        return path;
    }
    // Loads the lines and switches the timetable on.
    void start(const std::vector<std::string> &lines)
    {
        // A failing ASSERT leaves start() but not the test that called it, which then goes on with
        // a timetable that does not run.
        ASSERT_TRUE(runner.LoadTimetableFile(write("t.fp3", lines)));
        // Mode 1 goes on from the program counters as they are, and the load has just set them to
        // 1. Mode 0 would restart.
        runner.SwitchTimetable(1, true, false);
        ASSERT_TRUE(runner.running());
    }
    int pc(int s) const { return runner.model().sequences[size_t(s)].programCounter; }
    // n turns of the rotation, the clock moving stepMs after each.
    void turns(int n, int64_t stepMs = 1)
    {
        // After a load sequence 1 goes first, and a sequence without lines still takes its turn,
        // so turns(2) gives both sequences one step. With stepMs 0 the clock stands still.
        for (int i = 0; i < n; ++i) {
            runner.RunTimetableStep();
            clock.advance(stepMs);
        }
    }

    std::string m_dir;
    platform::FakeClock clock;
    FakeHost host;
    // Declared after clock and host because it is built from both: members are constructed in this
    // order and destroyed in reverse.
    TimetableRunner runner{host, clock};
};

// The desk's language file of language 1..4 (German, English, Italian, French) for the log.
class TimetableTextsTest : public TimetableTest {
protected:
    void useDeskLanguage(int language)
    {
        // The locator tells where the language file lies, so it is set before the load. Call this
        // function before loading a timetable if the lines logged by that load are to be in the
        // language.
        texts.setFileLocator([](const std::string &name) { return std::string(KV_RESOURCE_DIR "/") + name; });
        ASSERT_TRUE(texts.setCurrentLanguage(language));
        ASSERT_TRUE(texts.LoadLanguageFile().loaded);
        host.texts = &texts;
    }
    common::LanguageTexts texts;
};


} // namespace automation::test
