/*
 * Checks which device discoverDeck picks from a faked device list, what it prints and how it
 * treats hidapi's resources. The fake backend supplies the entries and records enumerations and
 * opens, so the tests can also show that discovery only looks. Each test starts from a reset
 * backend and ends with a check that no device list is still allocated.
 */
#include "deckdiscovery.h"

#include "decktesting.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace decktest;

namespace {

class DeckDiscovery : public ::testing::Test {
protected:
    void SetUp() override { fakehid::backend().reset(); }
    // hidapi leaves freeing an enumeration to its caller. Checking here covers the early returns
    // too, such as a failed init or a match in the middle of the list.
    void TearDown() override { EXPECT_EQ(fakehid::backend().record().liveEnumerations, 0) << "device list not freed"; }
};

// Filler entries with the vendor's id but a product that discovery does not match; the numbered
// paths keep them distinct.
std::vector<fakehid::DeviceEntry> others(int count)
{
    std::vector<fakehid::DeviceEntry> list;
    for (int i = 0; i < count; ++i)
        list.push_back(entry(otherProduct, "/dev/other" + std::to_string(i)));
    return list;
}

} // namespace

TEST_F(DeckDiscovery, PicksTheDeviceOfTheList)
{
    // Both lists are taken by value, so appending changes only the local copy.
    auto with = [](std::vector<fakehid::DeviceEntry> list, std::vector<fakehid::DeviceEntry> more) {
        list.insert(list.end(), more.begin(), more.end());
        return list;
    };
    // Most rows vary the order of entries, since the first supported one wins. The rows with 19
    // and 20 fillers put the MK2 on either side of maxEntriesExamined: as the 20th entry it is
    // found, as the 21st it is not. miniSkipped is set only where a mini comes before the point at
    // which the search ends.
    const struct {
        const char* what;
        std::vector<fakehid::DeviceEntry> devices;
        const deck::model* model;
        const char* path;
        bool miniSkipped = false;
    } cases[] = {
        {"no device", {}, nullptr, ""},
        {"another product only", others(2), nullptr, ""},
        {"another vendor's key pad", {entry(mk2Product, "/dev/foreign", 0x1234)}, nullptr, ""},
        {"MK2", {entry(mk2Product, "/dev/mk2")}, &deck::mk2, "/dev/mk2"},
        {"XL", {entry(xlProduct, "/dev/xl")}, &deck::xl, "/dev/xl"},
        {"another product before an MK2", with(others(1), {entry(mk2Product, "/dev/mk2")}), &deck::mk2, "/dev/mk2"},
        {"MK2 then XL: the first supported", {entry(mk2Product, "/dev/mk2"), entry(xlProduct, "/dev/xl")}, &deck::mk2,
         "/dev/mk2"},
        {"XL then MK2", {entry(xlProduct, "/dev/xl"), entry(mk2Product, "/dev/mk2")}, &deck::xl, "/dev/xl"},
        {"two MK2: the first", {entry(mk2Product, "/dev/a"), entry(mk2Product, "/dev/b")}, &deck::mk2, "/dev/a"},
        {"mini", {entry(miniProduct, "/dev/mini")}, nullptr, "", true},
        {"mini before an MK2 is skipped", {entry(miniProduct, "/dev/mini"), entry(mk2Product, "/dev/mk2")}, &deck::mk2,
         "/dev/mk2", true},
        {"two minis before an XL", {entry(miniProduct, "/dev/m1"), entry(miniProduct, "/dev/m2"), entry(xlProduct, "/dev/xl")},
         &deck::xl, "/dev/xl", true},
        {"MK2 then mini", {entry(mk2Product, "/dev/mk2"), entry(miniProduct, "/dev/mini")}, &deck::mk2, "/dev/mk2"},
        {"XL before a mini", {entry(xlProduct, "/dev/xl"), entry(miniProduct, "/dev/mini")}, &deck::xl, "/dev/xl"},
        {"MK2 as the 20th entry", with(others(19), {entry(mk2Product, "/dev/mk2")}), &deck::mk2, "/dev/mk2"},
        {"MK2 as the 21st entry", with(others(20), {entry(mk2Product, "/dev/mk2")}), nullptr, ""},
        {"XL after 100 entries", with(others(100), {entry(xlProduct, "/dev/xl")}), nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the enumerations of earlier rows would add up and the count of 1 below
        // would fail.
        fakehid::backend().reset();
        fakehid::backend().setDevices(c.devices);
        testing::internal::CaptureStdout();
        const deck::discovery found = deck::discoverDeck(false);
        const std::string out = testing::internal::GetCapturedStdout();
        // Compares addresses: discovery has to return the shared mk2 or xl object itself, not a
        // copy of it.
        EXPECT_EQ(found.found, c.model);
        // The path is compared only for a device that was found; in the other rows it is just a
        // placeholder.
        if (c.model) {
            EXPECT_EQ(found.path.toStdString(), c.path);
        }
        // Counts the minis only in rows marked miniSkipped. Two minis before an XL give 2 and so
        // two messages; "MK2 then mini" gives 0, because the search stops before it reaches the
        // mini.
        const int minisBefore = int(std::count_if(c.devices.begin(), c.devices.end(), [&](const fakehid::DeviceEntry& d) {
            return d.productId == miniProduct && c.miniSkipped;
        }));
        std::string expected;
        for (int i = 0; i < minisBefore; ++i)
            expected += "Stream Deck mini not supported\n";
        EXPECT_EQ(out, expected) << "only a skipped mini prints without debug";
        const fakehid::Record record = fakehid::backend().record();
        ASSERT_EQ(record.enumerations.size(), 1u);
        // Product id 0 makes hidapi list all products of the vendor. The foreign key pad is
        // therefore kept out by the vendor id in this call, although its product id would match.
        EXPECT_EQ(record.enumerations[0], std::make_pair(elgato, static_cast<unsigned short>(0)));
        EXPECT_EQ(record.liveEnumerations, 0);
        EXPECT_TRUE(record.openedPaths.empty()) << "discovery opened a device";
    }
}

TEST_F(DeckDiscovery, FailedInitEnumeratesNothing)
{
    fakehid::backend().setDevices({entry(mk2Product, "/dev/mk2")});
    // Makes hidapi's initialisation fail while a usable MK2 is listed, so finding nothing can only
    // come from the failure.
    fakehid::backend().setInitResult(-1);
    EXPECT_EQ(deck::discoverDeck(true).found, nullptr);
    EXPECT_TRUE(fakehid::backend().record().enumerations.empty());
}

TEST_F(DeckDiscovery, DebugPrintsEveryEntryExaminedNullStringsIncluded)
{
    // hidapi may give null for the strings of an entry. This one has no serial number,
    // manufacturer or product name, and the next has no path; each must be printed as "(null)" and
    // must not stop the search.
    fakehid::DeviceEntry bare = entry(otherProduct, "/dev/bare");
    bare.serialNumber.reset();
    bare.manufacturer.reset();
    bare.product.reset();
    bare.interfaceNumber = -1;
    fakehid::DeviceEntry noPath = entry(otherProduct, "");
    noPath.path.reset();
    fakehid::DeviceEntry mk2 = entry(mk2Product, "/dev/hidraw3");
    mk2.product = L"Stream Deck MK.2 \u00e9";
    fakehid::backend().setDevices({bare, noPath, mk2});

    testing::internal::CaptureStdout();
    const deck::discovery found = deck::discoverDeck(true);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(found.found, &deck::mk2);
    // The whole output is compared, so order, spacing and the empty line after each entry count as
    // well. The line naming the model comes after the details of the matching entry.
    EXPECT_EQ(out, "Device Found\n"
                   "  type: 0fd9 0060\n"
                   "  path: /dev/bare\n"
                   "  serial_number: (null)\n"
                   "  Manufacturer: (null)\n"
                   "  Product:      (null)\n"
                   "  Release:      200\n"
                   "  Interface:    -1\n"
                   "  Usage (page): 0x1 (0xc)\n"
                   "\n"
                   "Device Found\n"
                   "  type: 0fd9 0060\n"
                   "  path: (null)\n"
                   "  serial_number: CL1234\n"
                   "  Manufacturer: Elgato\n"
                   "  Product:      Stream Deck\n"
                   "  Release:      200\n"
                   "  Interface:    0\n"
                   "  Usage (page): 0x1 (0xc)\n"
                   "\n"
                   "Device Found\n"
                   "  type: 0fd9 0080\n"
                   "  path: /dev/hidraw3\n"
                   "  serial_number: CL1234\n"
                   "  Manufacturer: Elgato\n"
                   "  Product:      Stream Deck MK.2 \xc3\xa9\n"
                   "  Release:      200\n"
                   "  Interface:    0\n"
                   "  Usage (page): 0x1 (0xc)\n"
                   "\n"
                   "Stream Deck MK2 found\n");
}

TEST_F(DeckDiscovery, PathsAreKeptTo254Characters)
{
    // 254 is the longest path kept whole; 255 and 4000 are both cut to their first 254 characters.
    // Length 0 shows that an empty path does not keep the device from being found.
    for (size_t length : {0u, 1u, 254u, 255u, 4000u}) {
        const std::string path(length, 'p');
        // Replaces the list of the previous round, so the one XL always carries the path under
        // test.
        fakehid::backend().setDevices({entry(xlProduct, path)});
        const deck::discovery found = deck::discoverDeck(false);
        ASSERT_EQ(found.found, &deck::xl);
        EXPECT_EQ(found.path.toStdString(), path.substr(0, 254)) << length;
    }
    fakehid::DeviceEntry noPath = entry(xlProduct, "");
    // A null path, unlike the empty one above, has no characters to copy at all; the result must
    // still be an empty path.
    noPath.path.reset();
    fakehid::backend().setDevices({noPath});
    EXPECT_TRUE(deck::discoverDeck(false).path.isEmpty());
}
