/*
 * Finds a sound file below the data folder whatever the case of its name, checks its header and
 * hands it to the output. The result tells a file that was not found from one that was found but
 * could not be played.
 */
#include "opsdesk/SoundOutput.h"

#include "platform/DataFolder.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace opsdesk {

namespace {

bool isWaveFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof head))
        return false;
    // Bytes 4 to 7 hold the RIFF size and are not compared; a file shorter than 12 bytes has
    // already failed.
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

} // namespace

std::string findSoundFile(const std::string &dataFolder, const std::string &relative)
{
    // "Sound\NAME.WAV": the folder part and the file part, either separator.
    std::string name = relative;
    std::string folder = dataFolder;
    const size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos) {
        folder = platform::findFolderCaseInsensitive(dataFolder, name.substr(0, cut));
        name = name.substr(cut + 1);
    }
    // A name that ends in a separator leaves no file part and gives an empty path, which
    // playSoundFile reports as Missing.
    return folder.empty() || name.empty() ? std::string() : platform::findFileCaseInsensitive(folder, name);
}

SoundFileResult playSoundFile(SoundOutput &output, const std::string &dataFolder, const std::string &relative,
                              bool repeat)
{
    const std::string path = findSoundFile(dataFolder, relative);
    if (path.empty())
        return SoundFileResult::Missing;
    if (!isWaveFile(path) || !output.available())
        return SoundFileResult::NotLoaded;
    return output.play(path, repeat) ? SoundFileResult::Played : SoundFileResult::NotLoaded;
}

double volumeOfChannels(int left, int right)
{
    // The louder channel decides: 0x8000 and 0 give about 0.5.
    const int louder = std::clamp(std::max(left, right), 0, 0xFFFF);
    return louder / double(0xFFFF);
}

} // namespace opsdesk
