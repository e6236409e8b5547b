#include "EditorFixture.h"

#include <sys/stat.h>

using namespace trackdraw;
using namespace trackdraw::test;

namespace {

namespace fs = std::filesystem;

struct Failure {
    const char *name;
    const char *folder; // the folder the diagram is saved into
    bool folderIsAFile; // else a folder without write permission
};

} // namespace

// A save that cannot write its file says so in the interface's language, names the file
// and gives the reason below, in that language too (never the system's English text); the
// document keeps its changes and its path.
TEST_F(Editor, AFailedSaveShowsTheLanguageTextWithTheFile)
{
    const Failure failures[] = {
        {"read-only folder", "locked", false},
        {"a file where the folder should be", "plain", true},
    };
    struct Language {
        int number;
        QString title, notWritten, noPermission, noFolder;
    };
    const Language languages[] = {
        {1, QStringLiteral("Speichern: Die Datei konnte nicht gespeichert werden:"),
         QStringLiteral("kann nicht geschrieben werden"), QStringLiteral("keine Schreibrechte dort"),
         QStringLiteral("der Ordner existiert nicht")},
        {2, QStringLiteral("Save: The file could not be saved:"), QStringLiteral("cannot be written"),
         QStringLiteral("no permission to write there"), QStringLiteral("the folder does not exist")},
    };
    EditorController &e = start();
    for (const Failure &f : failures) {
        const fs::path folder = file(f.folder);
        if (f.folderIsAFile) {
            std::ofstream(folder) << "x";
        } else {
            if (geteuid() == 0)
                continue; // root writes into any folder
            fs::create_directory(folder);
            chmod(folder.c_str(), 0555);
        }
        for (const Language &l : languages) {
            SCOPED_TRACE(std::string(f.name) + ", language " + std::to_string(l.number));
            e.switchLanguage(l.number);
            messages.clear();
            e.document().setModified(true);
            saveAsAnswer = QString::fromStdString((folder / "Anlage.bws").string());
            e.command(CmdSaveAs);
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0], l.title + QStringLiteral("\n\n") + saveAsAnswer + QStringLiteral(" ") + l.notWritten +
                                       QStringLiteral(": ") + (f.folderIsAFile ? l.noFolder : l.noPermission));
            EXPECT_EQ(e.document().path(), file("Demo.bws"));
            EXPECT_TRUE(e.document().modified());
        }
        if (!f.folderIsAFile)
            chmod(folder.c_str(), 0755);
    }
}
