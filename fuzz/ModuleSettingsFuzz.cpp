// The bus modules' settings files: the turntable's settings file, and the slider module's
// register file (its lines and the sequence that programs them).
#include "FuzzSupport.h"

#include "busconf/SliderModule.h"
#include "busconf/TurntableModule.h"
#include "common/TextLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view bytes = kvfuzz::text(data, size);
    if (kvfuzz::takeSelector(data, size, 2) == 0) {
        using namespace busconf::turntable_module;
        const SettingsFileNames de{"Drehscheibe", {"Adresse", "Wert2", "Wert3", "Wert4"}};
        const SettingsFileNames en{"Turntable", {"Address", "Value2", "Value3", "Value4"}};
        SettingsFields fields;
        const std::string path = kvfuzz::scratchFile("turntable.ini", kvfuzz::text(data, size));
        if (loadSettingsFile(path, {en, de}, fields))
            (void)saveSettingsFile(path, de, fields);
    } else {
        using namespace busconf::slider_module;
        const std::vector<std::string> lines =
            common::decodeTextLines(kvfuzz::text(data, size), common::TextEncoding::Cp1252);
        for (const std::string &line : lines)
            (void)parseFileLine(line);
        (void)fileProgramSequence(lines);
    }
    (void)bytes;
    return 0;
}
