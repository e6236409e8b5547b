// The one lookup of the shipped pictures: the data folder's copy first, then the resources.
#include "common/ui/Pictures.h"
#include "kvtest/TempFolder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An SVG filled with one colour, so that the centre pixel tells which file was drawn, whatever
// size is asked for.
std::string square(const char *colour)
{
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)")
           + "<rect width=\"10\" height=\"10\" fill=\"" + colour + "\"/></svg>";
}

// Each test gets a new fixture and with it a fresh pair of folders. root has to stay declared
// before data and resources, which are built from it.
struct PictureFolders : ::testing::Test {
    fs::path root = kvtest::makeTempFolder("kv_pictures");
    fs::path data = root / "data";
    fs::path resources = root / "resources";
    std::vector<QString> warnings;

    void SetUp() override
    {
        fs::create_directories(data / "icons");
        fs::create_directories(resources / "icons");
        platform::DataFolder folder(data.string());
        folder.setResourcePath(resources.string());
        common::ui::setPictureFolder(folder);
    }
    void TearDown() override
    {
        // The picture folder is set for the whole process and outlives the test, so it is put back
        // to a default one before the files are removed.
        common::ui::setPictureFolder(platform::DataFolder());
        kvtest::removeTempFolder(root);
    }
    static void write(const fs::path &file, const std::string &bytes) { std::ofstream(file, std::ios::binary) << bytes; }
    static QRgb centre(const QPixmap &pm) { return pm.toImage().pixel(pm.width() / 2, pm.height() / 2); }

    // The warnings the lookup gives while f runs.
    template <typename F>
    void collectingWarnings(F f)
    {
        // A Qt message handler is a plain function and cannot capture, so it reaches the fixture's
        // list through this static pointer. It is set anew on each call, as every test has its own
        // list.
        static std::vector<QString> *sink = nullptr;
        sink = &warnings;
        // While f runs, messages of every type land in the list and do not reach the previous
        // handler.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &msg) { sink->push_back(msg); });
        f();
        qInstallMessageHandler(previous);
    }
};

} // namespace

TEST_F(PictureFolders, DataFolderCopyWinsOverTheResources)
{
    write(resources / "icons" / "lamp.svg", square("#0000FF"));
    EXPECT_EQ(centre(common::ui::picture(QStringLiteral("lamp"), QSize(20, 10))), qRgb(0, 0, 255));
    // The same name was just drawn in blue from the resources; the copy written now has to win at
    // the next lookup, so the earlier result must not stick.
    write(data / "icons" / "lamp.svg", square("#FF0000"));
    const QPixmap own = common::ui::picture(QStringLiteral("lamp"), QSize(20, 10));
    // Dividing by the pixel ratio gives the size asked for, also on a scaled screen.
    EXPECT_EQ(own.size() / own.devicePixelRatio(), QSize(20, 10));
    EXPECT_EQ(centre(own), qRgb(255, 0, 0));
    const QIcon icon = common::ui::pictureIcon(QStringLiteral("lamp"));
    EXPECT_EQ(centre(icon.pixmap(QSize(16, 16))), qRgb(255, 0, 0));
    EXPECT_EQ(common::ui::picturePath(QStringLiteral("lamp")), QString::fromStdString((data / "icons" / "lamp.svg").string()));
}

TEST_F(PictureFolders, MissingOrDamagedPictureIsNamedAndGivesNothing)
{
    write(resources / "icons" / "broken.svg", "<svg this is not");
    QPixmap missing, broken;
    QIcon missingIcon;
    collectingWarnings([&] {
        missing = common::ui::picture(QStringLiteral("nothing"), QSize(8, 8));
        missingIcon = common::ui::pictureIcon(QStringLiteral("nothing"));
        broken = common::ui::picture(QStringLiteral("broken"), QSize(8, 8));
    });
    EXPECT_TRUE(missing.isNull());
    EXPECT_TRUE(missingIcon.isNull());
    EXPECT_TRUE(broken.isNull());
    // Three lookups fail, so at least three messages are due. Only the first and the last are
    // checked by name, which relies on "broken" being looked up last.
    ASSERT_GE(warnings.size(), 3u);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("icons/nothing.svg")));
    EXPECT_TRUE(warnings.back().contains(QStringLiteral("broken.svg")));
}
