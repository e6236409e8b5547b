/*
 * Renders the desk's icons to small images and compares them pixel by pixel, so that buttons, menu
 * items and status lamps can be told apart by their pictures. shown() turns an icon into an image,
 * looksDrawn() rejects blank ones, and expectAllDifferent() takes the collected images in pairs
 * through differingPixels(). The tests need no started desk: they build DeskActions alone or ask
 * deskIcon() for a picture by number. The picture folder must be set before the first icon is
 * loaded, which a constant's initialiser does ahead of the tests.
 */
#include "DeskActions.h"
#include "DeskIcons.h"

#include "common/ui/Pictures.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace opsdesk {
namespace {

// The pictures come from the source tree's resources.
const bool kPictureFolderSet = [] {
    platform::DataFolder folder;
    folder.setResourcePath(KV_RESOURCE_DIR);
    common::ui::setPictureFolder(folder);
    return true;
}();

// The toolbar's buttons, left to right.
const std::vector<int> kToolbarButtons = {3,  4,  27, 5,  6,  14, 7,  8,  58, 28, 59, 60, 61, 62, 63,
                                          64, 65, 18, 75, 76, 77, 78, 80, 81, 82, 66, 425, 83, 84};

// Menu items that show no picture.
const std::vector<int> kPlainMenuItems = {85, 587, 86, 87, 619, 620};

// The pixel ratio is fixed at 1.0 so that the size does not depend on the screen, and the format
// is fixed so that two results can be compared directly. QIcon may return a smaller pixmap than
// asked for, which is why a caller may still check the size.
QImage shown(const QIcon &icon, QIcon::State state = QIcon::Off, QIcon::Mode mode = QIcon::Normal, int side = 19)
{
    return icon.pixmap(QSize(side, side), 1.0, mode, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A picture counts as drawn when a fair part of it is covered and it has more than one colour.
bool looksDrawn(const QImage &image)
{
    int covered = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y);
            // Pixels up to about a quarter opacity do not count, so a faint haze is not taken for
            // a picture.
            if (qAlpha(px) > 64) {
                ++covered;
                colours.insert(px);
            }
        }
    }
    // At 19 x 19 this asks for 72 covered pixels, at 16 x 16 for 51. Colours are counted with
    // their alpha, and three different values are needed.
    return covered >= image.width() * image.height() / 5 && colours.size() >= 3;
}

// Pixels that differ clearly, so a one-pixel slip does not count as a picture of its own.
int differingPixels(const QImage &a, const QImage &b)
{
    // Images of unequal size cannot be matched pixel by pixel, so the whole area of the first
    // counts as different.
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                          std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            // The sum runs over four channels. An opaque grey shifted by 20 gives 60 and is not
            // counted; shifted by 21 it gives 63 and is.
            if (d > 60)
                ++n;
        }
    }
    return n;
}

// In pixels: about 3 % of a 19 x 19 picture and 5 % of a 16 x 16 one.
constexpr int kClearlyDifferent = 12;

struct Shown {
    std::string name;
    QImage image;
};

// Compares each pair once and goes on after a failure, so one run names all the look-alikes.
void expectAllDifferent(const std::vector<Shown> &pictures)
{
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GE(differingPixels(pictures[i].image, pictures[j].image), kClearlyDifferent)
                << pictures[i].name << " looks like " << pictures[j].name;
}

TEST(DeskIconsTest, EveryToolbarButtonShowsAPictureOfItsOwn)
{
    DeskActions actions;
    std::vector<Shown> pictures;
    for (int id : kToolbarButtons) {
        QAction *a = actions.action(id);
        ASSERT_NE(a, nullptr) << "button " << id;
        ASSERT_FALSE(a->icon().isNull()) << "button " << id;
        const QImage image = shown(a->icon());
        EXPECT_EQ(image.size(), QSize(19, 19));
        EXPECT_TRUE(looksDrawn(image)) << "button " << id << " is blank";
        pictures.push_back({"button " + std::to_string(id), image});
    }
    // The pressed pictures of power and timetable are pictures of their own as well.
    pictures.push_back({"power on", shown(actions.action(5)->icon(), QIcon::On)});
    pictures.push_back({"timetable running", shown(actions.action(7)->icon(), QIcon::On)});
    expectAllDifferent(pictures);
}

TEST(DeskIconsTest, MenuPicturesAreDrawnAndDistinctAndPlainItemsHaveNone)
{
    DeskActions actions;
    std::vector<Shown> pictures;
    // Goes through all the actions rather than a list, so a new command fails here until it has a
    // distinct picture or is entered in kPlainMenuItems.
    for (auto it = actions.all().begin(); it != actions.all().end(); ++it) {
        const int id = it.key();
        if (std::find(kPlainMenuItems.begin(), kPlainMenuItems.end(), id) != kPlainMenuItems.end()) {
            EXPECT_TRUE(it.value()->icon().isNull()) << "item " << id << " should be plain text";
            continue;
        }
        ASSERT_FALSE(it.value()->icon().isNull()) << "item " << id;
        const QImage image = shown(it.value()->icon(), QIcon::Off, QIcon::Normal, 16);
        EXPECT_TRUE(looksDrawn(image)) << "item " << id << " is blank at menu size";
        pictures.push_back({"item " + std::to_string(id), image});
    }
    expectAllDifferent(pictures);
}

TEST(DeskIconsTest, PowerAndTimetableButtonsChangePictureWhenPressedOthersKeepTheirs)
{
    DeskActions actions;
    // Each button with the picture number whose normal image it must show, exactly, when pressed.
    const struct {
        int button;
        int pressedPicture;
    } changing[] = {{5, 34}, {7, 35}};
    for (const auto &c : changing) {
        const QIcon icon = actions.action(c.button)->icon();
        EXPECT_EQ(shown(icon, QIcon::On), shown(deskIcon(c.pressedPicture))) << "button " << c.button;
        EXPECT_GE(differingPixels(shown(icon, QIcon::On), shown(icon, QIcon::Off)), kClearlyDifferent);
    }
    for (int id : {14, 58, 59, 18, 75, 77, 81, 82, 66, 425}) {
        const QIcon icon = actions.action(id)->icon();
        EXPECT_EQ(shown(icon, QIcon::On), shown(icon, QIcon::Off)) << "button " << id;
    }
}

TEST(DeskIconsTest, DisabledButtonsLookDisabled)
{
    DeskActions actions;
    const QIcon icon = actions.action(5)->icon();
    const QImage normal = shown(icon);
    const QImage disabled = shown(icon, QIcon::Off, QIcon::Disabled);
    // Disabling may fade the picture but not wipe it out: it must still pass as drawn and yet
    // differ from the normal one.
    EXPECT_TRUE(looksDrawn(disabled));
    EXPECT_GE(differingPixels(normal, disabled), kClearlyDifferent);
}

TEST(DeskIconsTest, PicturesAreDrawnAtFullResolutionOnHighDensityScreens)
{
    for (int picture : {3, 10, 38, 130}) {
        const QPixmap pm = deskIcon(picture).pixmap(QSize(19, 19), 2.0);
        EXPECT_EQ(pm.size(), QSize(38, 38)) << "picture " << picture;
        EXPECT_DOUBLE_EQ(pm.devicePixelRatio(), 2.0);
        // Drawn afresh, not the small picture blown up: the large one is not made of 2 x 2 blocks.
        const QImage large = pm.toImage().convertToFormat(QImage::Format_ARGB32);
        // scaled() by default repeats each pixel, here as a 2 x 2 block. An icon that merely
        // enlarged its small picture this way would differ in 0 pixels and fail.
        const QImage blownUp = shown(deskIcon(picture)).scaled(38, 38).convertToFormat(QImage::Format_ARGB32);
        EXPECT_GE(differingPixels(large, blownUp), kClearlyDifferent) << "picture " << picture;
    }
}

TEST(DeskIconsTest, StatusLampsTellTheStatesApart)
{
    std::vector<Shown> pictures;
    for (int image : {127, 128, 129, 130, 131}) {
        const QIcon icon = deskIcon(image);
        ASSERT_FALSE(icon.isNull()) << "image " << image;
        const QImage shownImage = shown(icon, QIcon::Off, QIcon::Normal, 16);
        EXPECT_TRUE(looksDrawn(shownImage)) << "image " << image;
        pictures.push_back({"image " + std::to_string(image), shownImage});
    }
    expectAllDifferent(pictures);
    // "No answer" and the idle lamp are one picture.
    EXPECT_EQ(shown(deskIcon(132), QIcon::Off, QIcon::Normal, 16), shown(deskIcon(131), QIcon::Off, QIcon::Normal, 16));
}

TEST(DeskIconsTest, UnknownPictureNumbersGiveNoPicture)
{
    // 39 and 126 lie right beside 38 and 127, which other tests draw, so a range limit that is off
    // by one shows up here.
    for (int picture : {-1, 0, 1, 39, 126, 137, 100000}) {
        EXPECT_FALSE(hasDeskPicture(picture)) << picture;
        EXPECT_TRUE(deskIcon(picture).isNull()) << picture;
    }
    // Keeps the test from passing when hasDeskPicture() refuses every number.
    EXPECT_TRUE(hasDeskPicture(10));
}

} // namespace
} // namespace opsdesk
