/*
 * Checks the printed data sheet and loco list by their text: a test builds loco records, hands
 * print() a function that draws them through LocoPrintout into a temporary PDF, and searches the
 * text read back from it. The printout takes its labels from the fixture's texts, so a test that
 * wants another language must change them before it prints. Page counts rest on the form feeds in
 * that text. The picture's placement is plain arithmetic and is checked without printing.
 */
#include "LocoPrintout.h"
#include "common/TextLines.h"
#include "common/ui/QtTestSupport.h"
#include "kvtest/TempFolder.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <limits>

#include <filesystem>
#include <fstream>

using namespace locobase;
using namespace locobase::ui;
namespace fs = std::filesystem;

namespace {

// Fills just the text slots these tests look for. The labels carry no colon or step number here;
// the sheet adds them, so "FS" comes out as "FS07:" for step 7.
LocoTexts printTexts()
{
    LocoTexts t;
    t.ui[160] = "Lok-Datenbank";
    t.ui[99] = "Lokname";
    t.ui[100] = "Adresse";
    t.ui[101] = "Verz.";
    t.ui[104] = "Laufzeit";
    t.ui[119] = "Wert";
    t.ui[157] = "ja";
    t.ui[158] = "nein";
    t.ui[428] = "FS";
    const char *heads[] = {"Name", "Loktyp", "Epoche", "Adresse", "Typ", "Verz.", "Gefahren", "Wartung"};
    // The eight list heads lie in consecutive slots, 418 to 425.
    for (int i = 0; i < 8; ++i)
        t.ui[size_t(418 + i)] = heads[i];
    return t;
}

// Prints into a PDF and hands back its text as pdftotext lays it out (pages split by \f).
class PdfPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = kvtest::makeTempFolder("kv-locoprint");
    }
    void TearDown() override { kvtest::removeTempFolder(dir); }

    // The inner block matters: at its end the painter goes before the printer, which finishes the
    // PDF, and only then is the file read. Each call writes the same out.pdf, so an earlier print
    // lives on only in the string it returned.
    template <typename Draw> std::string print(Draw draw)
    {
        const QString pdf = QString::fromStdString((dir / "out.pdf").string());
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&printer);
            LocoPrintout out(painter, printer, texts);
            pageHeightMm = printer.pageLayout().paintRect(QPageLayout::Millimeter).height();
            draw(out);
        }
        return common::ui::test::pdfText(pdf).toStdString();
    }

    fs::path dir;
    LocoTexts texts = printTexts();
    // Printable height in millimetres, 0 until the first print() has set it.
    double pageHeightMm = 0;
};

LocoRecord loco(const std::string &name, int address)
{
    LocoRecord r;
    r.name = name;
    r.sxAddressText = std::to_string(address);
    r.inUse = 1;
    return r;
}

// The text has a form feed at the end of each page, the last one included, so a single page counts
// as 1.
int pages(const std::string &text)
{
    int n = 0;
    for (char c : text)
        n += c == '\f';
    return n;
}

} // namespace

TEST_F(PdfPrint, DataSheetShowsTitleFieldsAndTheSpeedTable)
{
    LocoRecord r = loco("BR 50", 12);
    r.defaultDelay = 3;
    r.runTimeSinceMaintenance = 5400;
    r.value204 = 123400;   // 12.34
    // Step s is stored at index s - 1: step 7 gets 12.34, which prints as 12.3, and index 30 below
    // is step 31, where 98.76 is rounded to 98.8.
    for (int s = 1; s <= 31; ++s)
        r.speeds[size_t(s - 1)] = s == 7 ? 12.34f : 0.0f;
    r.speeds[30] = 98.76f;
    const std::string text = print([&](LocoPrintout &out) { out.dataSheet(r); });
    EXPECT_NE(text.find("KALVORA Lok-Datenbank"), std::string::npos) << text;
    EXPECT_NE(text.find("Lokname:"), std::string::npos);
    EXPECT_NE(text.find("BR 50"), std::string::npos);
    EXPECT_NE(text.find("Laufzeit:"), std::string::npos);
    EXPECT_NE(text.find("5400"), std::string::npos);
    EXPECT_NE(text.find("Wert:"), std::string::npos);
    EXPECT_NE(text.find(" 12\n"), std::string::npos) << "12.34 prints as 12";
    EXPECT_NE(text.find("FS01:"), std::string::npos);
    EXPECT_NE(text.find("FS07:"), std::string::npos);
    EXPECT_NE(text.find("12.3"), std::string::npos);
    EXPECT_NE(text.find("FS31:"), std::string::npos);
    EXPECT_NE(text.find("98.8"), std::string::npos);
    EXPECT_NE(text.find("0.0"), std::string::npos);
    EXPECT_EQ(pages(text), 1);
}

// A stored infinite speed (a lap timed at 0 s) prints as an empty cell, not as "inf".
TEST_F(PdfPrint, DataSheetLeavesAnInfiniteSpeedEmpty)
{
    LocoRecord r = loco("BR 50", 12);
    // Index 4 is step 5, whose label must still be printed; step 6 beside it shows that ordinary
    // speeds still appear.
    r.speeds[4] = std::numeric_limits<float>::infinity();
    r.speeds[5] = 45.5f;
    const std::string text = print([&](LocoPrintout &out) { out.dataSheet(r); });
    EXPECT_NE(text.find("FS05:"), std::string::npos) << text;
    EXPECT_NE(text.find("45.5"), std::string::npos) << text;
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

// 100 x 80 pixels become 400 x 320 dots. On a width of 1000 the left edge is (1000 - 400) / 2 =
// 300; the top is passed through unchanged.
TEST(LocoPrintoutLayout, PictureIsFourDotsAPixelAndCentred)
{
    EXPECT_EQ(LocoPrintout::pictureRect(1000, QSize(100, 80), 60), QRect(300, 60, 400, 320));
    EXPECT_EQ(LocoPrintout::pictureRect(9000, QSize(100, 80), 0), QRect(4300, 0, 400, 320));
}

TEST_F(PdfPrint, DataSheetDrawsAPictureAndSkipsAnUnreadableOne)
{
    QImage image(100, 80, QImage::Format_RGB32);
    image.fill(Qt::red);
    const std::string png = (dir / "lok.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    LocoRecord r = loco("Bild", 5);
    r.pictureFile = png;
    EXPECT_NE(print([&](LocoPrintout &out) { out.dataSheet(r); }).find("Bild"), std::string::npos);
    // The temporary stream closes at the end of this statement, so the text posing as a picture is
    // on disk before the sheet is printed.
    std::ofstream(dir / "kein.png") << "no picture";
    r.pictureFile = (dir / "kein.png").string();
    EXPECT_NE(print([&](LocoPrintout &out) { out.dataSheet(r); }).find("Bild"), std::string::npos);
}

TEST_F(PdfPrint, ListShowsHeadsAndOneRowPerLoco)
{
    LocoRecord a = loco("Alpha", 2);
    a.text119 = "Diesellok";   // no ligature in the PDF text
    a.runTimeSinceMaintenance = 5400;
    a.maintenanceInterval = 600;
    LocoRecord b = loco("Beta", 101);
    const std::string text = print([&](LocoPrintout &out) { out.list({a, b}, QDate(2026, 3, 7)); });
    for (const char *head : {"Name", "Loktyp", "Epoche", "Adresse", "Typ", "Verz.", "Gefahren", "Wartung", "07.03.2026"})
        EXPECT_NE(text.find(head), std::string::npos) << head << "\n" << text;
    const size_t alpha = text.find("Alpha");
    ASSERT_NE(alpha, std::string::npos) << text;
    // Cut down to Alpha's own line, so that the minutes and the interval are found in that row and
    // not elsewhere on the page.
    const std::string alphaLine = text.substr(alpha, text.find('\n', alpha) - alpha);
    EXPECT_NE(alphaLine.find("Diesellok"), std::string::npos) << text;
    EXPECT_NE(alphaLine.find(" 90 "), std::string::npos) << alphaLine;   // 5400 s as minutes
    EXPECT_NE(alphaLine.find("600"), std::string::npos);
    EXPECT_NE(text.find("Beta"), std::string::npos);
    EXPECT_EQ(pages(text), 1);
}

// The list's column heads come from the language file: the English program prints English
// heads, no German ones.
TEST_F(PdfPrint, TheListsHeadsAreInTheProgramsLanguage)
{
    const common::TextLinesResult lines = common::readTextLines(std::string(KV_RESOURCE_DIR) + "/RorOD_V4.Lang_EN");
    ASSERT_TRUE(lines.ok);
    // Start from empty texts, or the German labels set by the fixture could remain in slots the
    // language file does not fill.
    texts = LocoTexts();
    texts.storeLanguageLines(lines.lines);
    const std::string text = print([&](LocoPrintout &out) { out.list({loco("Alpha", 2)}, QDate(2026, 3, 7)); });
    for (const char *head : {"Name", "Loco type", "Era", "Address", "Type", "Delay", "Run time", "Service"})
        EXPECT_NE(text.find(head), std::string::npos) << head << "\n" << text;
    // "Name" and "Typ" are left out because the English heads contain them too, "Typ" as part of
    // "Type".
    for (const char *german : {"Loktyp", "Epoche", "Adresse", "Verz.", "Gefahren", "Wartung"})
        EXPECT_EQ(text.find(german), std::string::npos) << german << "\n" << text;
}

TEST_F(PdfPrint, AnExactlyFullPageStartsANewPageForTheClosingRule)
{
    // An empty print, made only to learn pageHeightMm, which the loop below needs.
    print([](LocoPrintout &) {});
    // The page is full once (fill + 1) x 10 passes its height, fill growing 0.5 from 3.
    int full = 1;
    // Each loco adds 0.5, that is 5 mm. With a height of 277 mm, 47 locos reach 26.5 and (26.5 +
    // 1) x 10 = 275 still fits; the 48th gives 280, so full is 48.
    for (double fill = 3.5; (fill + 1.0) * 10.0 <= pageHeightMm; fill += 0.5)
        ++full;
    std::vector<LocoRecord> locos;
    for (int i = 0; i < full; ++i)
        locos.push_back(loco("L" + std::to_string(i), i + 1));
    const std::string exact = print([&](LocoPrintout &out) { out.list(locos, QDate(2026, 1, 1)); });
    EXPECT_EQ(pages(exact), 2);
    // The second page holds only its head.
    const std::string second = exact.substr(exact.find('\f') + 1);
    EXPECT_NE(second.find("Wartung"), std::string::npos);
    EXPECT_EQ(second.find("L1"), std::string::npos);
    // One loco fewer stays below the limit, so the closing rule still fits on the first page.
    locos.pop_back();
    EXPECT_EQ(pages(print([&](LocoPrintout &out) { out.list(locos, QDate(2026, 1, 1)); })), 1);
}
