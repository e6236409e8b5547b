// The timetable's turn over a full timetable of control commands, and reading that file.
#include "automation/TimetableRunner.h"
#include "common/TextLines.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Fixed answers and empty actions keep logging, sound and display out of the timing. The three
// nested objects are handed out by reference, so the host must live as long as the runner that
// uses it.
struct QuietHost final : automation::TimetableHost {
    std::string uiText(int) const override { return {}; }
    void writeOperationLog(const std::string &) override {}
    // The value does not steer the run: the generated tests name the same line for both outcomes.
    int busValue(int, int) const override { return 0x01; }
    // Without a layout no name reference can be resolved, so the generated lines give their
    // objects by number.
    const diagram::Layout *layout() const override { return nullptr; }
    const automation::LocoList *locoList() const override { return nullptr; }
    struct NoSlots final : automation::SequenceLocoRegistry {
        // 255 is the value for no slot, so no sequence gets a slot to drive its loco on.
        int RegisterSequenceLoco(int, int, const std::string &) override { return 255; }
        SlotValues slotValues(int) const override { return {}; }
    } slots;
    automation::SequenceLocoRegistry &locoRegistry() override { return slots; }
    struct NoLocoCommands final : automation::TimetableLocoCommands {
        void ExecuteLocoCommand(Step &) override {}
        void ExecuteLocoNameCommand(Step &) override {}
        void timetableSwitchedOff() override {}
    } locoCommandsNone;
    automation::TimetableLocoCommands &locoCommands() override { return locoCommandsNone; }
    struct NoObjectCommands final : automation::TimetableObjectCommands {
        void ExecuteObjectCommand(automation::TimetableLocoCommands::Step &) override {}
    } objectCommandsNone;
    automation::TimetableObjectCommands &objectCommands() override { return objectCommandsNone; }
    std::string helpText(int) const override { return {}; }
    int secondsTimerCorrection() const override { return 0; }
    int shortTimerCorrection() const override { return 0; }
    bool soundAvailable() const override { return false; }
    SoundResult playSound(const std::string &, bool) override { return SoundResult::Missing; }
    void stopSound() override {}
    bool soundPlaying() const override { return false; }
    void setSoundVolume(int, int) override {}
    void beep(int, int) override {}
    std::string timeOfDay() const override { return "12:00:00"; }
    std::string dateTime() const override { return {}; }
    std::string logFolder() const override { return "/tmp/"; }
    bool traceOn() const override { return false; }
    void appendTrace(const std::string &) override {}
    void setHighPriority(bool) override {}
    void drawDisplayText(int, const std::string &) override {}
    void sendNetStateMessage(int, int) override {}
    void dropTimetableWrites() override {}
    void monitorRows(const std::vector<MonitorRow> &) override {}
    void timetableButton(bool) override {}
    void flagShown(int, bool) override {}
    void counterShown(int, int) override {}
    void clockStatus(const std::string &, const std::string &) override {}
    void timetableField(const FieldView &) override {}
    void timetableReloaded() override {}
    void timetableNotOpened(const std::string &) override {}
};

// 2 x 1999 lines cycling through flags, counters, tests and timers; the last line jumps back.
std::string writeFullTimetable()
{
    // The order must match the switch below, and each format's placeholders must match the
    // arguments passed there. The last two numbers are the command id and the column mask: 103 is
    // 64+32+4+2+1, so bit 2 marks parameter 1 and bits 5 and 6 the then-line and else-line.
    static const char *kinds[] = {
        "Flagge,setzen,Flg,%d,,,,,0,0,,21,7,",
        "Zähler,plus 1,Zlr,%d,,,W,1,0,0,,101,7,",
        "Teste,ob Flagge aktiv,Flg,%d,,,,,%d,%d,,72,103,",
        "Teste,Bit der SX Adresse,Adr,5,Bus,1,Bit,1,%d,%d,,64,127,",
        "Timer,Sekunden absetzen,Tmr,%d,,,Sek,5,0,0,,27,23,",
    };
    std::vector<std::string> lines;
    char buffer[256];
    for (int s = 1; s <= 2; ++s) {
        lines.push_back(" " + std::to_string(s) + ",     0,,Lok,Titel,,,,,,,0,0,,0,0,");
        for (int l = 1; l <= 1999; ++l) {
            std::string rest;
            const int next = l == 1999 ? 1 : l + 1;
            switch (l % 5) {
            case 0: std::snprintf(buffer, sizeof buffer, kinds[0], l % 256); break;
            case 1: std::snprintf(buffer, sizeof buffer, kinds[1], l % 256); break;
            // Then-line and else-line are both the next line, so the sequence moves on whatever
            // the test finds.
            case 2: std::snprintf(buffer, sizeof buffer, kinds[2], l % 256, next, next); break;
            case 3: std::snprintf(buffer, sizeof buffer, kinds[3], next, next); break;
            default: std::snprintf(buffer, sizeof buffer, kinds[4], l % 256); break;
            }
            rest = buffer;
            if (l == 1999)
                rest = "Gehe zu,Aktion Nummer,Akt,1,,,,,0,0,,23,7,";
            char head[32];
            std::snprintf(head, sizeof head, "%2d, %5d,,", s, l);
            lines.push_back(head + rest);
        }
    }
    // The process id keeps two benchmark processes from overwriting each other's file. Within one
    // process both benchmarks use the same path, so each writes it anew before loading.
    const std::string path = "/tmp/kv_timetable_bench_" + std::to_string(getpid()) + ".fp3";
    common::writeTextLines(path, lines);
    return path;
}

// Writing, loading and switching on happen before the loop and are not timed; the clock's advance
// is part of each iteration.
void BM_RunTimetableStep(benchmark::State &state)
{
    const std::string path = writeFullTimetable();
    QuietHost host;
    // Host and clock are declared before the runner and so are destroyed after it.
    platform::FakeClock clock;
    automation::TimetableRunner runner(host, clock);
    runner.LoadTimetableFile(path);
    runner.SwitchTimetable(1, true, false);
    for (auto _ : state) {
        runner.RunTimetableStep();
        // Time has to move between steps, or nothing that waits for a later tick could fall due.
        clock.advance(1);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_RunTimetableStep);

void BM_LoadTimetable(benchmark::State &state)
{
    const std::string path = writeFullTimetable();
    QuietHost host;
    platform::FakeClock clock;
    automation::TimetableRunner runner(host, clock);
    for (auto _ : state)
        benchmark::DoNotOptimize(runner.LoadTimetableFile(path));
    // The file may go only after the loop, since every iteration opens it again.
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadTimetable)->Unit(benchmark::kMillisecond);

} // namespace
