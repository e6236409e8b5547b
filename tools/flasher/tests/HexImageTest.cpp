/*
 * Checks how Intel HEX text becomes a device image, first with a table of accepted and refused
 * files, then with single tests on where the bytes land. The station's image and that of the two
 * relayed devices follow different rules for fill value, offset and upper limit, so the tests name
 * the device they read for. Expected byte values come from hexFile, which writes the low address
 * byte plus 1. Sizes and page counts are compared with the image and with progressMaximum.
 */
#include "FlasherTestSupport.h"

#include "flasher/DeviceImage.h"

using namespace flasher;
using namespace flasher::test;

namespace
{

struct HexCase {
    const char *name;
    Device device;
    std::string text;
    bool ok;
    std::string errorPart; // a part of the refusal's text
};

// GoogleTest finds this by its name and prints the case's name in place of the struct's raw bytes.
void PrintTo(const HexCase &c, std::ostream *os)
{
    *os << c.name;
}

class HexCheckTest : public ::testing::TestWithParam<HexCase>
{
};

} // namespace

TEST_P(HexCheckTest, FileIsAcceptedOrRefusedWithItsLine)
{
    const HexCase &c = GetParam();
    HexReadResult r = parseIntelHex(c.text, c.device);
    EXPECT_EQ(r.ok, c.ok) << r.error.text;
    // A refused file must not leave an image marked as loaded, because the programmer is handed
    // that image as it is.
    EXPECT_EQ(r.image.loaded, c.ok);
    if (!c.ok) {
        EXPECT_EQ(r.error.title, "FEHLER");
        EXPECT_NE(r.error.text.find(c.errorPart), std::string::npos) << r.error.text;
    }
}

// A case breaks one thing at a time. The record without a colon has the right checksum FE, and the
// one with count 5 has four data bytes but a checksum that fits, so neither fails for another
// reason. At the station's limit, 16 bytes at 0x6FF0 end at 0x6FFF and pass, while a record
// starting at 0x6FFE is refused although it ends there too. Extended addresses matter by value:
// type 4 with 0, 1 and type 2 with 0x1000 times 16 both mean 0x10000.
INSTANTIATE_TEST_SUITE_P(Files, HexCheckTest,
    ::testing::Values(HexCase { "StationTopRecordEndsAt6FFF", Device::Station, hexFile({ { 0x6FF0, 16 } }), true, "" },
        HexCase { "StationRecordRunsInto7000", Device::Station, hexFile({ { 0x6FF8, 16 } }), false,
            "überschritten!  \n6FFE\nZeile 1" },
        HexCase {
            "StationRecordAt6FFE", Device::Station, hexFile({ { 0, 16 }, { 0x6FFE, 2 } }), false, "6FFE\nZeile 2" },
        HexCase { "BadChecksum", Device::Station, hexRecord(0, { 1, 2 }) + ":02001000010200\r\n" + kEndRecord, false,
            "Prüfsummen-Fehler in Update-Datei    \nZeile 2" },
        HexCase { "MissingEndRecord", Device::Tobrin, hexRecord(0, { 1, 2 }) + hexRecord(2, { 3 }), false,
            "Ende-Satz fehlt in Update-Datei    \nZeile 2" },
        HexCase { "LineWithoutColon", Device::Station, hexRecord(0, { 1 }) + "0100000001FE\r\n" + kEndRecord, false,
            "Format-Fehler 1 in Update-Datei    \nZeile 2" },
        HexCase { "LineWithoutColonRelayed", Device::Kirab, "x\r\n" + kEndRecord, false,
            "Format-Fehler 1 in Update-Datei     \nZeile 1" },
        HexCase { "CountDisagreesWithLength", Device::Station, ":0500000001020304F1\r\n" + kEndRecord, false,
            "Format-Fehler 2 in Update-Datei    \nZeile 1" },
        HexCase { "NotHexadecimal", Device::Station, ":01000000GG00\r\n" + kEndRecord, false, "Format-Fehler 2" },
        HexCase { "TruncatedRecord", Device::Station, ":0100\r\n" + kEndRecord, false, "Format-Fehler 2" },
        HexCase { "UnknownRecordType", Device::Station, hexRecord(0, { 1 }, 9) + kEndRecord, false, "Format-Fehler 2" },
        HexCase { "ZeroExtendedAddressIsHarmless", Device::Station, hexRecord(0, { 0, 0 }, 4) + hexFile({ { 0, 4 } }),
            true, "" },
        HexCase { "ExtendedAddressBeyond64K", Device::Tobrin, hexRecord(0, { 0, 1 }, 4) + hexFile({ { 0, 4 } }), false,
            "Maximalen Adressbereich für TOBRIN überschritten!" },
        HexCase { "SegmentAddressBeyond64K", Device::Station, hexRecord(0, { 0x10, 0 }, 2) + hexFile({ { 0, 4 } }),
            false, "erweiterte Adresse" },
        HexCase { "OnlyTheEndRecord", Device::Station, kEndRecord, false, "Keine Daten" },
        HexCase { "EmptyFile", Device::Kirab, "", false, "Ende-Satz fehlt" }));

TEST(HexImage, StationKeepsADataRecordOnLineOneAndTracksTheHighestAddress)
{
    // The records are out of order on purpose: the later one at 0x0100 must not lower the highest
    // address.
    HexReadResult r = parseIntelHex(hexFile({ { 0x0000, 16 }, { 0x0200, 4 }, { 0x0100, 16 } }), Device::Station);
    ASSERT_TRUE(r.ok) << r.error.text;
    EXPECT_EQ(r.image.bytes.size(), size_t(kStationImageBytes));
    EXPECT_EQ(r.image.bytes[0], 1) << "the first line's record is kept";
    EXPECT_EQ(r.image.bytes[0x0203], 0x04);
    EXPECT_EQ(r.image.bytes[0x0204], 0xFF) << "the station's image is filled with 0xFF";
    // The highest address is one past the last byte: 0x0200 + 4. In pages of 128 that is 516 / 128
    // = 4, plus 1, so the progress runs to 5.
    EXPECT_EQ(r.image.highestAddress, 0x0204);
    EXPECT_EQ(progressMaximum(Device::Station, r.image), 0x0204 / 128 + 1);

    // A second, smaller file does not inherit the first one's highest address.
    HexReadResult small = parseIntelHex(hexFile({ { 0, 4 } }), Device::Station);
    EXPECT_EQ(small.image.highestAddress, 4);
}

TEST(HexImage, RelayedDeviceBytesLand128FurtherOnAndBeyondTheLastPageAreSkipped)
{
    // The second record starts at the last accepted address and lands at 30592 + 128 = 30720, the
    // start of page 240. The third starts 16 further on and is left out, yet the file as a whole
    // is accepted.
    HexReadResult r = parseIntelHex(hexFile({ { 0, 16 }, { 30592, 16 }, { 30608, 16 } }), Device::Tobrin);
    ASSERT_TRUE(r.ok) << r.error.text;
    EXPECT_EQ(r.image.bytes.size(), size_t(kRelayImageBytes));
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(r.image.bytes[size_t(i)], 0) << "page 0 stays zero";
    EXPECT_EQ(r.image.bytes[128], 1);
    EXPECT_EQ(r.image.bytes[30720], uint8_t(30592 + 1));
    EXPECT_EQ(r.image.bytes[30736], 0) << "the record at 30608 is skipped";
    EXPECT_EQ(r.image.skippedRecords, 1);
    // Pages 0 to 240 are counted, whatever the file fills of them.
    EXPECT_EQ(progressMaximum(Device::Tobrin, r.image), 241);
}

TEST(HexImage, KirabFileOfShortRecordsIsReadWhole)
{
    std::vector<std::pair<int, int>> records;
    // 2000 records of 8 bytes follow one another without a gap and end at address 15999.
    for (int i = 0; i < 2000; ++i)
        records.emplace_back(i * 8, 8);
    HexReadResult r = parseIntelHex(hexFile(records), Device::Kirab);
    ASSERT_TRUE(r.ok) << r.error.text;
    // The last record (address 15992) lies at 16120..16127.
    EXPECT_EQ(r.image.bytes[16127], uint8_t(15992 + 7 + 1));
    // Address 15352 lands at 15480 and holds 0xF9.
    EXPECT_EQ(r.image.bytes[1919 * 8 + 128], uint8_t(1919 * 8 + 1)) << "records past the 1919th are kept";
}

TEST(HexImage, RelayedRecordAtTheLastPageIsCutAtTheImageEnd)
{
    // The start is still accepted, but 255 bytes from 30720 on would reach index 30974. The part
    // that fits is kept, and the image must not grow for the rest.
    HexReadResult r = parseIntelHex(hexRecord(30592, std::vector<uint8_t>(255, 0x5A)) + kEndRecord, Device::Kirab);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.image.bytes.back(), 0x5A);
    EXPECT_EQ(r.image.bytes.size(), size_t(kRelayImageBytes));
}

TEST(HexImage, EmptyPagesAreAllFF)
{
    // One byte of value 0x81 at address 128 is enough to make the second page count as used. The
    // first page is not written and keeps its 0xFF fill. The second argument of isEmptyPage is a
    // byte offset and not a page number.
    HexReadResult r = parseIntelHex(hexFile({ { 0x80, 1 } }), Device::Station);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(isEmptyPage(r.image, 0));
    EXPECT_FALSE(isEmptyPage(r.image, 128));
}

TEST(HexImage, MissingFileIsSilentForTheStationAndNamedForTheOthers)
{
    TempFolder dir;
    const std::string missing = dir.file("nichts.hex");
    HexReadResult station = readHexFile(missing, Device::Station);
    EXPECT_FALSE(station.ok);
    // Failure and message are separate: a caller has to look at ok, since an empty error does not
    // mean that the file was read.
    EXPECT_TRUE(station.error.empty());
    HexReadResult kirab = readHexFile(missing, Device::Kirab);
    EXPECT_FALSE(kirab.ok);
    EXPECT_EQ(kirab.error.text,
        "Die KIRAB-Box Update-Datei: \n\n" + missing + "    \n\nkonnte nicht gefunden werden!       \n");
}
