/*
 * Finds the first supported key pad among the vendor's HID devices and returns its model with a
 * path to open it by. discoverDeck() owns the hidapi list and lends it to walk(), which copies
 * what the result needs before the list is freed. With `debug` set, each entry examined is printed
 * as well.
 */
#include "deckdiscovery.h"

#include <QString>

#include <hidapi.h>

#include <cstdio>

namespace deck {

namespace {

// hidapi leaves strings a device does not have as null pointers.
QByteArray printable(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text).toUtf8() : QByteArrayLiteral("(null)");
}

// Makes a deep copy of at most maxPathLength bytes, so the result stays valid after the list is
// freed. A null path gives an empty array.
QByteArray boundedPath(const char* path)
{
    return path ? QByteArray(path, qstrnlen(path, maxPathLength)) : QByteArray();
}

void printEntry(const hid_device_info& entry)
{
    std::printf("Device Found\n  type: %04hx %04hx\n  path: %s\n  serial_number: %s\n", entry.vendor_id,
                entry.product_id, entry.path ? entry.path : "(null)", printable(entry.serial_number).constData());
    std::printf("  Manufacturer: %s\n", printable(entry.manufacturer_string).constData());
    std::printf("  Product:      %s\n", printable(entry.product_string).constData());
    std::printf("  Release:      %hx\n", entry.release_number);
    std::printf("  Interface:    %d\n", entry.interface_number);
    std::printf("  Usage (page): 0x%hx (0x%hx)\n\n", entry.usage, entry.usage_page);
}

// The first supported entry in list order wins and ends the walk, so later ones are neither
// printed nor considered. Without a match the result is a default discovery.
discovery walk(const hid_device_info* entry, bool debug)
{
    // The count bounds the walk even if the list is longer than expected.
    for (int examined = 0; entry && examined < maxEntriesExamined; ++examined, entry = entry->next) {
        if (debug)
            printEntry(*entry);
        if (entry->product_id == mk2.productId) {
            if (debug)
                std::printf("Stream Deck MK2 found\n");
            return {&mk2, boundedPath(entry->path)};
        }
        if (entry->product_id == xl.productId) {
            if (debug)
                std::printf("Stream Deck XL found\n");
            return {&xl, boundedPath(entry->path)};
        }
        // Skipped: a supported pad further on is still used.
        if (entry->product_id == miniProductId) {
            if (debug)
                std::printf("Stream Deck mini\n");
            std::printf("Stream Deck mini not supported\n");
        }
    }
    return {};
}

} // namespace

discovery discoverDeck(bool debug)
{
    if (hid_init() != 0)
        return {};
    // Product 0 matches any product of this vendor, which is why walk() compares product ids only.
    hid_device_info* list = hid_enumerate(vendorId, 0);
    if (!list)
        return {};
    const discovery result = walk(list, debug);
    hid_free_enumeration(list);
    // Pushes the messages out now, since stdout may be buffered when it is not a terminal.
    std::fflush(stdout);
    return result;
}

} // namespace deck
