#pragma once

// Compressed database bodies. Two schemes, chosen by the low byte of the ZFlags
// value: 1 whole-database (one chunk stream after the Header section), 0
// per-member (chunks embedded among plain bytes of each section). A chunk is
// u64 uncompressed size, u64 compressed size, one zlib stream, padding to 8.
// Every operation reports by result and message and never throws.

#include "oatoc.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

inline bool zFlagsIndicateCompression(quint32 zFlags) { return zFlags != 0; }
inline quint8 zSchemaFromFlags(quint32 zFlags) { return quint8(zFlags & 0xFF); }

// Whole-database scheme: on success `image` is the Header prefix followed by the
// inflated body.
bool decompressWholeDatabaseBody(QByteArray& image, bool swap, quint32 zFlags, QString& error);
// Per-member scheme: inflates every eligible section in place and rewrites the
// TOC and the sections' nested tables of contents.
bool decompressPerMemberDatabaseBody(QByteArray& image, bool swap, quint32 zFlags, QList<TocEntry>& toc,
    QString& error);
bool decompressPerMemberSections(QByteArray& image, bool swap, QList<TocEntry>& toc, QString& error);
// Replaces the section [start, start + length) by its inflated form.
bool inflateEmbeddedChunksInSection(QByteArray& image, qint64 start, qint64 length, bool swap, qint64& newLength,
    QString& error);

// The inflated bytes of the chunk stream that starts at `start`.
bool decompressOaChunkStream(const QByteArray& image, qint64 start, bool swap, QByteArray& output, QString& error);
// A section that is exactly one chunk, inflated.
bool decompressOaMemberSection(const QByteArray& image, qint64 start, qint64 length, bool swap, QByteArray& output,
    QString& error);
// Whether a plausible chunk header starts the range.
bool looksLikeOaCompressedStream(const QByteArray& image, qint64 start, qint64 length, bool swap);

} // namespace oa
