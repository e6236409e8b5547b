#pragma once

#include <string>

namespace opsdesk {

// The desk's sound output: wave files of the data folder's "Sound" folder and a tone. The
// worker calls it; the GUI's implementation plays on the GUI thread, tests use a fake.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Whether a sound device was found at start.
    virtual bool available() const = 0;
    // Plays a wave file (its full path), once or over and over until stop(). False when the
    // file cannot be played.
    virtual bool play(const std::string &path, bool repeat) = 0;
    virtual void stop() = 0;
    virtual bool playing() const = 0;
    // 0.0 (silent) .. 1.0 (full).
    virtual void setVolume(double volume) = 0;
    virtual void tone(int hz, int ms) = 0;
};

// The output before the GUI sets its own (and in headless use): no device, plays nothing.
class NoSoundOutput final : public SoundOutput {
public:
    bool available() const override { return false; }
    bool play(const std::string &, bool) override { return false; }
    void stop() override {}
    bool playing() const override { return false; }
    void setVolume(double) override {}
    void tone(int, int) override {}
};

enum class SoundFileResult { Missing, NotLoaded, Played };

// Plays "Sound\<name>" (or "Sound/<name>") of the data folder, the folder and file names
// found case-insensitively: Missing when there is no such file, NotLoaded when it is no
// wave file or the output cannot play it.
SoundFileResult playSoundFile(SoundOutput &output, const std::string &dataFolder, const std::string &relative,
                              bool repeat);

// The volume of a wave-out setting of two 16-bit channels: the louder one sets it (one
// volume for both sides).
double volumeOfChannels(int left, int right);

} // namespace opsdesk
