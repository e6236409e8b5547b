/*
 * Sound requests from the timetable and from a route element are followed down to a recording
 * sound output, which notes each request as a string instead of making noise. The fixture puts one
 * file with a wave header and one without into a temporary "sound" folder, then builds the desk
 * core on it and plugs the recorder in. The tests compare both the result handed back to the
 * caller and the recorded calls, since a refused sound must not reach the output at all. The
 * volume rule is also checked on its own.
 */
#include "opsdesk/DeskCore.h"
#include "opsdesk/SoundOutput.h"

#include "platform/Clock.h"
#include "kvtest/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace opsdesk;
namespace fs = std::filesystem;

namespace {

// Records what the desk asked of its sound output.
class FakeSound final : public SoundOutput {
public:
    bool device = true;
    std::vector<std::string> calls;
    bool available() const override { return device; }
    bool play(const std::string &path, bool repeat) override
    {
        // The prefix keeps the repeat flag visible in the record, so a looped sound cannot pass
        // for a single one.
        calls.push_back((repeat ? "loop " : "play ") + path);
        return true;
    }
    void stop() override { calls.push_back("stop"); }
    bool playing() const override { return false; }
    // Rounded to whole percent, so that the expected strings do not depend on floating-point
    // digits.
    void setVolume(double volume) override { calls.push_back("volume " + std::to_string(int(volume * 100 + 0.5))); }
    void tone(int hz, int ms) override { calls.push_back("tone " + std::to_string(hz) + " " + std::to_string(ms)); }
};

void writeWave(const fs::path &path)
{
    std::ofstream out(path, std::ios::binary);
    // Just the header marks padded with zeros to 48 bytes, without any samples: enough for the
    // desk to pass the file on to the output.
    out << "RIFF" << std::string(4, '\0') << "WAVEfmt " << std::string(32, '\0');
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = kvtest::makeTempFolder("kv_sound");
        fs::create_directories(folder / "sound");
        writeWave(folder / "sound" / "Pfiff.wav");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the core is built.
        std::ofstream(folder / "sound" / "noise.wav") << "not a wave file";
        core = std::make_unique<DeskCore>(clock, folder.string());
        core->setSoundOutput(&sound);
    }
    void TearDown() override
    {
        // The core goes first, while the folder and the sound output it was given still exist.
        core.reset();
        kvtest::removeTempFolder(folder);
    }
    std::string soundPath(const std::string &name) const { return (folder / "sound" / name).string(); }

    fs::path folder;
    platform::FakeClock clock;
    FakeSound sound;
    std::unique_ptr<DeskCore> core;
};

} // namespace

// The timetable names "Sound\NAME.WAV" upper-cased: folder and file are found whatever
// their case; only a missing file is "missing".
TEST_F(SoundTest, TimetableSoundsFindTheirFileWhateverTheCase)
{
    using R = automation::TimetableHost::SoundResult;
    DeskTimetable &t = core->timetable();
    EXPECT_TRUE(t.soundAvailable());
    EXPECT_EQ(t.playSound("Sound\\PFIFF.WAV", false), R::Played);
    EXPECT_EQ(t.playSound("Sound\\PFIFF.WAV", true), R::Played);
    // The file is there but lacks the wave header, which is told apart from a missing file.
    // Neither case adds a call to the expected list below.
    EXPECT_EQ(t.playSound("Sound\\NOISE.WAV", false), R::NotLoaded);
    EXPECT_EQ(t.playSound("Sound\\HORN.WAV", false), R::Missing);
    // A folder without a file name counts as missing too.
    EXPECT_EQ(t.playSound("Sound\\", false), R::Missing);
    t.stopSound();
    // DS: the louder channel sets the volume; DP: the tone.
    t.setSoundVolume(100 * 254, 200 * 254);
    t.beep(1000, 100);
    // Paths arrive with the spelling on disk, not the timetable's. Volume: the larger channel is
    // 200 * 254 = 50800, and 50800 / 65535 is 0.775, recorded as 78.
    const std::vector<std::string> expected = {"play " + soundPath("Pfiff.wav"), "loop " + soundPath("Pfiff.wav"),
                                               "stop", "volume 78", "tone 1000 100"};
    EXPECT_EQ(sound.calls, expected);
}

TEST_F(SoundTest, WithoutADeviceNothingIsPlayed)
{
    sound.device = false;
    EXPECT_FALSE(core->timetable().soundAvailable());
    // The file exists and is valid, yet the answer is NotLoaded: the absent device decides before
    // the output is asked to play.
    EXPECT_EQ(core->timetable().playSound("Sound\\PFIFF.WAV", false),
              automation::TimetableHost::SoundResult::NotLoaded);
    EXPECT_TRUE(sound.calls.empty());
}

// A route's sound element plays "Sound/<file>"; a missing file is logged as not found.
TEST_F(SoundTest, RouteSoundElementPlaysItsFile)
{
    buslink::RouteStepTexts texts;
    core->routes().RunRouteElement(buslink::RouteSet::Activation, 1, diagram::KindSound, 0, "pfiff", "", texts);
    ASSERT_EQ(sound.calls.size(), 1u);
    EXPECT_EQ(sound.calls[0], "play " + soundPath("Pfiff.wav"));
    EXPECT_NE(texts.line.filed.find("abspielen"), std::string::npos) << texts.line.filed;

    buslink::RouteStepTexts missing;
    core->routes().RunRouteElement(buslink::RouteSet::Activation, 1, diagram::KindSound, 0, "horn", "", missing);
    // Still the one call from the first element; the missing file shows only in the filed text.
    EXPECT_EQ(sound.calls.size(), 1u);
    EXPECT_NE(missing.line.filed.find("-nicht gefunden-"), std::string::npos) << missing.line.filed;
}

TEST(SoundVolume, TheLouderChannelSetsIt)
{
    EXPECT_DOUBLE_EQ(volumeOfChannels(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(volumeOfChannels(0xFFFF, 10), 1.0);
    // Values outside the 16-bit range are clamped: the negative channel loses to the other one,
    // and 0x7FFF8 is cut to full volume.
    EXPECT_DOUBLE_EQ(volumeOfChannels(-5, 0x7FFF8), 1.0);
}
