// Every track diagram the system ships or tests with, opened with Open and stored with
// Save, comes back byte for byte, with its detector-flag file.
#include "EditorFixture.h"
#include "common/PrefFile.h"
#include "kvtest/TreeFiles.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <map>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

// Diagrams damaged on purpose: fixtures of the reader's range checks. What they hold out
// of range is dropped with a log line, so their saved form differs; that saved form is
// checked by the reader's own tests and is itself among the files below.
const std::map<std::string, std::string> kDamagedOnPurpose = {
    {"diagram/tests/data/OtherRecords.bws", "numbers out of range in every record kind"},
    {"diagram/tests/data/RecordShapedSubLine.bws", "a block 801 whose last sub-line is missing"},
    {"diagram/tests/data/SignalLinks.bws", "signal links to turnouts, blocks and partners out of range"},
    {"diagram/tests/data/TurnoutLinks.bws", "turnout feedback bit, block and partner out of range"},
};

// Diagrams the editor writes in another, equivalent form: the file each one saves to.
// CodedPartners.bws holds partner numbers in the older coded fields, which the editor
// writes in their own fields (and it names one coded partner beyond the last signal).
const std::map<std::string, std::string> kNormalised = {
    {"diagram/tests/data/CodedPartners.bws", "diagram/tests/data/saved/CodedPartners.bws"},
};

// Diagrams that name a problem when opened and keep the value in the record.
const std::map<std::string, std::string> kReportedOnOpen = {
    {"diagram/tests/data/CodedPartners.bws", "a coded partner signal 900 beyond the last signal"},
    {"diagram/tests/data/saved/SignalLinks.bws", "a two-bit signal whose second bit would be bit 8"},
};

bool listed(const std::vector<std::string> &files, const std::string &file)
{
    return std::find(files.begin(), files.end(), file) != files.end();
}

} // namespace

TEST_F(Editor, OpenAndSaveOfEveryShippedDiagramIsByteIdentical)
{
    EditorController &e = start();
    const fs::path root = kvtest::sourceRoot(KV_DEMO_DIR);
    const std::vector<std::string> files = kvtest::treeFilesWithExtension(root, {".bws"});
    int compared = 0;
    for (const std::string &name : files) {
        if (kDamagedOnPurpose.count(name))
            continue;
        SCOPED_TRACE(name);
        // A copy with its flag file, in a folder of its own inside the data folder.
        const fs::path source = root / name;
        const fs::path folder = file("shipped-" + std::to_string(compared));
        fs::create_directories(folder);
        const fs::path copy = folder / source.filename();
        fs::copy_file(source, copy);
        const fs::path flags = diagram::drmFilePath(source.string());
        if (fs::exists(flags))
            fs::copy_file(flags, folder / flags.filename());

        openAnswer = QString::fromStdString(copy.string());
        e.command(CmdOpen);
        ASSERT_EQ(e.document().path(), copy.string());
        EXPECT_FALSE(e.document().modified());
        QDialog *report = e.window()->findChild<QDialog *>(QStringLiteral("kvReadReport"));
        EXPECT_EQ(report != nullptr, kReportedOnOpen.count(name) == 1);
        delete report;

        e.command(CmdSave);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        EXPECT_TRUE(questions.isEmpty()) << questions.join('\n').toStdString();
        const auto normal = kNormalised.find(name);
        EXPECT_EQ(bytesOf(copy.string()), bytesOf((root / (normal != kNormalised.end() ? normal->second : name)).string()));
        if (fs::exists(flags)) {
            EXPECT_EQ(bytesOf((folder / flags.filename()).string()), bytesOf(flags.string())) << flags;
        }
        ++compared;
    }
    EXPECT_GE(compared, 5);
    // Every exception names a file that is still there.
    for (const auto &table : {kDamagedOnPurpose, kNormalised, kReportedOnOpen})
        for (const auto &[name, why] : table)
            EXPECT_TRUE(listed(files, name)) << name << ": " << why;
}

// Started on the demo and quit without a change, the editor leaves every file of the data
// folder as it was (the preferences written at the end carry the values read at the start);
// started again, the files it wrote at its first end stay too.
TEST_F(Editor, StartAndQuitWithoutAChangeKeepEveryFileOfTheDataFolder)
{
    // The demo's window is larger than the test screen, where a stored size that does not fit
    // counts as unset and the window's own size is kept at the end: give it one that fits.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    ASSERT_TRUE(common::setPreferenceInteger(file("QX_PREF_Alle_V3.pref"), "WinPos", "WPos00B", screen.width() / 2).ok);
    ASSERT_TRUE(common::setPreferenceInteger(file("QX_PREF_Alle_V3.pref"), "WinPos", "WPos00H", screen.height() / 2).ok);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // (The main-menu stand-in's note of its arguments is the test's own.)
        const kvtest::FolderSnapshot before = kvtest::snapshotFolder(file("."), "hubmenu");
        EditorController &e = start();
        bool ended = false;
        QObject::connect(&e, &EditorController::finished, [&ended] { ended = true; });
        e.command(CmdQuit);
        ASSERT_TRUE(ended);
        EXPECT_EQ(kvtest::changedSince(before), std::vector<std::string>{});
    }
    EXPECT_TRUE(fs::exists(file(kEditorPreferencesFileName)));
}
