// Writes the demo's loco database "RorOD_V3.dat" into the given folder.
#include "DemoLocos.h"
#include "common/AtomicFile.h"
#include "locobase/LocoDatabase.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    // Without an argument the file goes into the current directory.
    const std::string folder = argc > 1 ? argv[1] : ".";
    const auto result = common::writeFileAtomic(folder + "/" + locobase::kLocoDatabaseFileName,
                                                locobase::encodeDatabase(locobase::demoLocos()));
    // A failed write prints its error and returns 1, so a calling script can stop there.
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    return 0;
}
