// The loco database: the editor's decoder, the older layout's conversion, and the desk's
// loader (which offers the conversion; here it is declined, then taken).
#include "FuzzSupport.h"

#include "automation/LocoList.h"
#include "common/Log.h"
#include "locobase/LocoDatabase.h"

namespace {
struct Prompts final : automation::LocoDatabasePrompts {
    bool answer = false;
    bool askYesNo(const std::string &, const std::string &) override { return answer; }
    void showMessage(const std::string &, const std::string &) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes = kvfuzz::text(data, size);
    (void)locobase::encodeDatabase(locobase::decodeDatabase(bytes));
    (void)locobase::decodeDatabase(locobase::convertVersion17Image(bytes));

    const std::string path = kvfuzz::scratchFile("RorOD_V3.dat", bytes);
    Prompts prompts;
    automation::LocoList list([](int n) { return "text " + std::to_string(n); }, common::NullLog::instance());
    list.LoadLocoDatabase(path, "start", prompts);
    for (const automation::LocoEntry &e : list.entries())
        (void)list.SpeedToStep(60.0, e.speedTable);
    prompts.answer = true;
    automation::LocoList converted([](int n) { return "text " + std::to_string(n); }, common::NullLog::instance());
    converted.LoadLocoDatabase(path, "start", prompts);
    return 0;
}
