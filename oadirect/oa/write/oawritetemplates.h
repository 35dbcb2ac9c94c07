#pragma once

// Stored sections and column parts whose contents do not depend on the design.
// Each is a constant byte block; the builders copy one and patch fields at
// fixed positions.

#include <QByteArray>

namespace oa::writetemplates {

// The 1416-byte header body (ZFlags to the in-header data table); the save
// time goes to offsets 108, 116 and 124.
extern const QByteArray kHeaderBodyTemplate;

// Nested object tables in the layout of writeNestedObjTable.
extern const QByteArray kNameTblTemplate;        // 256 bytes: no names
extern const QByteArray kOccurrenceTblTemplate;  // 996 bytes
extern const QByteArray kBlockTblTemplate;       // 680 bytes: design box at 388..403
extern const QByteArray kModuleTblTemplate;      // 941 bytes
extern const QByteArray kLppHeaderTblTemplate;   // 848 bytes: one pair (layer 3, purpose 1, one shape)
extern const QByteArray kLayerHeaderTblTemplate; // 1208 bytes: one layer (3)

// Column parts of the shape tables.
extern const QByteArray kShapeCol0x103TailTemplate; // 292 bytes closing the type column
extern const QByteArray kShapeCol0x104Template;     // FF FF FF FF 00 00 00 C8
extern const QByteArray kShapeCol0x300Template;     // 00 00 00 00 00 00 00 C8
extern const QByteArray kShapeCol0x305Template;     // 00 00 00 00

// Where the slices of the header tables that the flag arrays copy begin, and
// how long they are.
constexpr int kLppHeaderFlagsSliceAt = 624;
constexpr int kLppHeaderFlagsSliceLength = 220;
constexpr int kLayerHeaderFlagsSliceAt = 936;
constexpr int kLayerHeaderFlagsSliceLength = 268;

} // namespace oa::writetemplates

namespace oa::general {

// The small member TOC that closes every flags member of a text sub-table.
extern const QByteArray kSdkTextFlagsToc; // 88 bytes
// The whole flags member of a one-text sub-table (flags 6, font 3).
extern const QByteArray kSdkTextFlags1; // 108 bytes

} // namespace oa::general
