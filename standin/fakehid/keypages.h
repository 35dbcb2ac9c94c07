#pragma once

// Puts key images back together from the output reports a Stream Deck was
// sent, checking each page's header on the way (report id 0x02, command 0x07,
// then key, last-page flag, byte count and page index, pages of 1024 bytes).
// Written from the report layout alone, apart from the plug-in's encoder, so
// that decoding what the plug-in wrote is a real check of it.

#include "fakehid.h"

#include <string>
#include <vector>

namespace fakehid {

struct KeyImage {
    int key = -1;
    int pages = 0;
    std::vector<unsigned char> bytes; // the JPEG file as sent
};

// Every key image completed in `reports`, in the order their last pages were
// written; feature reports and the blank-keys report are passed over. Returns
// false with a message on the first page that breaks the layout or the order.
inline bool collectKeyImages(const std::vector<Report>& reports, std::vector<KeyImage>* images, std::string* error)
{
    constexpr size_t pageLength = 1024, headerLength = 8;
    std::vector<KeyImage> open(256); // images under way, by key byte
    for (size_t i = 0; i < reports.size(); ++i) {
        const std::vector<unsigned char>& page = reports[i].bytes;
        if (reports[i].kind != ReportKind::Output || page.size() < 2 || page[0] != 0x02 || page[1] != 0x07)
            continue;
        const std::string where = "report " + std::to_string(i) + ": ";
        if (page.size() != pageLength) {
            *error = where + "key-image page of " + std::to_string(page.size()) + " bytes";
            return false;
        }
        const int key = page[2];
        const bool last = page[3] == 1;
        const size_t count = page[4] | size_t(page[5]) << 8;
        const int index = page[6] | page[7] << 8;
        KeyImage& image = open[size_t(key)];
        if (page[3] > 1 || count == 0 || count > pageLength - headerLength) {
            *error = where + "bad page header";
            return false;
        }
        if (index != image.pages) {
            *error = where + "page " + std::to_string(index) + " of key " + std::to_string(key) + " where page " +
                     std::to_string(image.pages) + " was due";
            return false;
        }
        for (size_t b = headerLength + count; b < pageLength; ++b) {
            if (page[b] != 0) {
                *error = where + "page not zero-filled after its bytes";
                return false;
            }
        }
        image.key = key;
        ++image.pages;
        image.bytes.insert(image.bytes.end(), page.begin() + headerLength, page.begin() + long(headerLength + count));
        if (last) {
            images->push_back(std::move(image));
            image = KeyImage();
        }
    }
    return true;
}

} // namespace fakehid
