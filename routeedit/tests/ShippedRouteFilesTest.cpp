// Opening a diagram and saving its routes, as the editor's Open and Save do, changes no
// byte of any route file the system ships or tests with.
#include "TestFolder.h"
#include "kvtest/TreeFiles.h"
#include "routeedit/RouteDocument.h"
#include "routeedit/RouteEntry.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace routeedit;
using namespace routeedit::test;

TEST(ShippedRouteFiles, OpenAndSaveOfEveryShippedRouteFileIsByteIdentical)
{
    namespace fs = std::filesystem;
    const fs::path root = kvtest::sourceRoot(KV_DEMO_DIR);
    int compared = 0;
    for (const std::string &file : kvtest::treeFilesWithExtension(root, {".fs"})) {
        SCOPED_TRACE(file);
        // The route file with its diagram and flags (a bare diagram where it has none), in
        // a folder of their own, since the save writes beside the diagram.
        const fs::path source = root / file;
        TestFolder dir;
        const std::string stem = source.stem().string();
        const std::string diagramFile = (source.parent_path() / (stem + ".bws")).string();
        const std::string sourceDiagram = diagram::companionPath(diagramFile, ".bws");
        const std::string sourceFlags = diagram::drmFilePath(diagramFile);
        dir.write(stem + ".bws", fs::exists(sourceDiagram) ? bytesOf(sourceDiagram) : "KVA-GB-V3\r\n");
        if (fs::exists(sourceFlags)) {
            dir.write(stem + ".drm", bytesOf(sourceFlags));
        }
        const std::string original = bytesOf(source.string());
        dir.write(stem + ".FS", original);

        RouteDocument doc;
        common::CollectingLog log;
        ASSERT_TRUE(doc.open(dir.file(stem + ".bws"), log).ok());
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        // No route the system ships asks a signal for an aspect it cannot show (test files may).
        if (file.rfind("examples/", 0) == 0)
            for (const UnshownAspect &u : unshownAspects(doc.layout(), original))
                ADD_FAILURE() << "line " << u.line << ": route " << u.route << ", signal " << u.signal << ", option "
                              << u.option;
        const common::WriteResult saved = doc.save([](const std::string &error) {
            ADD_FAILURE() << "backup failed: " << error;
            return false;
        });
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(bytesOf(dir.file(stem + ".FS")), original);
        ++compared;
    }
    EXPECT_GE(compared, 3);
}
