#pragma once

#include <QString>
#include <QtGlobal>

namespace oa {

// The table type of a data ID the data-table map does not list. A map may
// list this value itself, which reads the same: no decoder looks for it.
constexpr quint32 kUnmappedTable = ~0u;

// One entry of the file's table of contents, after relocation.
struct TocEntry {
    quint64 dataId = 0;
    quint64 offset = 0; // absolute offset into the file data
    quint64 size = 0;
    bool empty = false;        // offset all ones, or size 0
    bool inHeaderBody = false; // stored relative to the header body, made absolute
    quint32 tableType = kUnmappedTable; // the object-table type the data-table map gives dataId
};

// The name the decoders give an entry.
using FileTocEntry = TocEntry;

// Section data IDs the container itself reads.
namespace DataId {
constexpr quint64 Header = 1;
constexpr quint64 Flags = 4;
constexpr quint64 TimeStamp = 5;
constexpr quint64 LastSavedTime = 6;
constexpr quint64 DataTblMap = 7;
constexpr quint64 AppData = 8;
constexpr quint64 PreDM5StringTbl = 10;
constexpr quint64 NameTbl = 11;
constexpr quint64 CreateTime = 25;
constexpr quint64 DataModelRev = 28;
constexpr quint64 SoftwareBuildInfo = 29;
constexpr quint64 DataTblMapDM4FixedTbls = 31;
constexpr quint64 EODMarker = 40;
constexpr quint64 ZFlags = 42;
constexpr quint64 StringTbl = 43;
constexpr quint64 SegmentedSchemaRev = 46;
// A data table that whole-database compression keeps relative to the header.
constexpr quint64 HeaderRelativeTable = 318;
} // namespace DataId

constexpr quint64 kAbsentOffset = ~quint64(0);

// Sections stored in the header body, whose offsets count from its start.
inline bool isHeaderMetadataId(quint64 id)
{
    switch (id) {
    case DataId::Flags:
    case DataId::TimeStamp:
    case DataId::LastSavedTime:
    case DataId::CreateTime:
    case DataId::DataModelRev:
    case DataId::SoftwareBuildInfo:
    case DataId::ZFlags:
        return true;
    default:
        return false;
    }
}

// Display name of a data ID, with markers for the flag bits 63..61.
QString dataIdName(quint64 dataId);

} // namespace oa
