// The language files (program, settings dialog, help texts) and the timetable editor's
// texts and command-text overlay: the first byte picks the reader.
#include "FuzzSupport.h"

#include "common/LanguageTexts.h"
#include "common/Log.h"
#include "schededit/CommandCatalogue.h"
#include "schededit/EditorTexts.h"

#include <memory>

// Reduces the first byte modulo 5 to a reader and hands it the remaining bytes: 0 to 2 go into a
// language text table, 3 into the editor's texts, and 4 over a command catalogue. Each run builds
// its target anew, so no text carries over to the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int reader = kvfuzz::takeSelector(data, size, 5);
    const std::string_view bytes = kvfuzz::text(data, size);
    common::NullLog &log = common::NullLog::instance();
    switch (reader) {
    case 0:
    case 1:
    case 2: {
        auto texts = std::make_unique<common::LanguageTexts>();
        if (reader == 0)
            texts->storeProgramLanguageBytes(bytes, "opsdesk_V4.Lang_DE", log);
        else if (reader == 1)
            texts->storeSetupLanguageBytes(bytes, "Setup_V4.Lang_DE", log);
        else
            texts->storeHtxBytes(bytes);
        // Asks for -1 as well as 0 to 1100, so a negative number is looked up too.
        for (int n = -1; n <= 1100; ++n)
            (void)texts->uiText(n).size();
        break;
    }
    case 3: {
        auto texts = std::make_unique<schededit::EditorTexts>();
        texts->storeLanguageBytes(bytes);
        break;
    }
    default: {
        auto cat = std::make_unique<schededit::CommandCatalogue>();
        // The overlay needs the built catalogue under it.
        cat->BuildCommandCatalogue();
        cat->applyOverlay(bytes, "Kommandos_V4.Lang_DE", log);
        (void)cat->buildIdTable();
        break;
    }
    }
    return 0;
}
