#pragma once

#include "common/SoundOutput.h"

#include <string>

namespace opsdesk {

using common::NoSoundOutput;
using common::SoundOutput;

enum class SoundFileResult { Missing, NotLoaded, Played };

// Plays "Sound\<name>" (or "Sound/<name>") of the data folder, the folder and file names
// found case-insensitively: Missing when there is no such file, NotLoaded when it is no
// wave file or the output cannot play it.
// The path of "Sound\<name>" in the data folder, found case-insensitively; empty when none.
std::string findSoundFile(const std::string &dataFolder, const std::string &relative);

SoundFileResult playSoundFile(SoundOutput &output, const std::string &dataFolder, const std::string &relative,
                              bool repeat);

// The volume of a wave-out setting of two 16-bit channels: the louder one sets it (one
// volume for both sides).
double volumeOfChannels(int left, int right);

} // namespace opsdesk
