#pragma once

#include <string>

namespace common {

// A program's sound output: wave files and a tone. Callers on any thread; the GUI's
// implementation plays on the GUI thread, tests use a fake.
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

} // namespace common
