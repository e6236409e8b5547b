/*
 * Rewrites the desk's preference file from a DeskPreferences object while keeping certain groups
 * exactly as the file on disk has them. Old and new text are both cut into group blocks; the new
 * text sets the order, and a carried group takes its bytes from the old text. The result replaces
 * the file in one step.
 */
#include "hubmenu/DeskPrefsHandOver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace hubmenu {

namespace {

// Groups whose text on disk wins over what the preferences object would write.
constexpr std::array<std::string_view, 3> kCarriedGroups = {"Dateien", "FPDateien", "Ablaufbare Sequenzen"};

// A group's lines, from its "[Name]" line to the next group line; the lines before the first
// group form a block without a name.
struct Block {
    std::string name;
    std::string bytes;
};

std::vector<Block> blocksOf(std::string_view bytes)
{
    // Starts with one nameless block, so blocks.back() is valid even before the first group line.
    std::vector<Block> blocks{{}};
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view line = bytes.substr(pos, end - pos);
        if (!line.empty() && line[0] == '[') {
            const size_t close = line.find(']');
            // For "[Dateien]" the bracket closes at index 8 and 7 characters are taken. A line
            // without a closing bracket still starts a block, but a nameless one, which is never
            // carried.
            blocks.push_back({std::string(line.substr(1, close == std::string_view::npos ? 0 : close - 1)), {}});
        }
        // The group line and line ends belong to the block, so joining all blocks gives back the
        // input byte for byte.
        blocks.back().bytes.append(line);
        pos = end;
    }
    return blocks;
}

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool carried(std::string_view name)
{
    return std::any_of(kCarriedGroups.begin(), kCarriedGroups.end(), [&](auto g) { return sameName(g, name); });
}

// Returns the first match; the pointer is valid only as long as the vector passed in.
const Block *findBlock(const std::vector<Block> &blocks, std::string_view name)
{
    for (const auto &b : blocks)
        if (!b.name.empty() && sameName(b.name, name))
            return &b;
    return nullptr;
}

} // namespace

std::string deskPreferencesBytes(const opsdesk::DeskPreferences &prefs, std::string_view existingBytes)
{
    const auto old = blocksOf(existingBytes);
    std::string out;
    std::vector<std::string> placed;
    for (const auto &block : blocksOf(prefs.writer().bytes())) {
        // A carried group that the old text lacks falls back to the writer's version.
        const Block *kept = carried(block.name) ? findBlock(old, block.name) : nullptr;
        out += kept ? kept->bytes : block.bytes;
        if (kept)
            placed.push_back(block.name);
    }
    // A carried group the writer left out stays too, at the end.
    for (const auto &block : old)
        if (carried(block.name) && std::none_of(placed.begin(), placed.end(),
                                                [&](const std::string &p) { return sameName(p, block.name); }))
            out += block.bytes;
    return out;
}

common::WriteResult rewriteDeskPreferences(const std::string &path, const opsdesk::DeskPreferences &prefs)
{
    // The old text must be read before the write replaces it. A missing file gives empty text, and
    // the result then comes from prefs alone.
    std::ifstream in(path, std::ios::binary);
    std::stringstream existing;
    if (in)
        existing << in.rdbuf();
    return common::writeFileAtomic(path, deskPreferencesBytes(prefs, existing.str()));
}

} // namespace hubmenu
