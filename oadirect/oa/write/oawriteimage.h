#pragma once

// The container of a written design file: file header, table of contents,
// header body, then the sections placed one after another, and the saving of
// the finished image.

#include "oawritebytes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

// What a design holds, as far as its table of contents depends on it.
struct DesignContents {
    bool props = false;
    bool nets = false;
    bool globalNets = false;
    bool terms = false;
    bool shapes = false;
    bool instances = false;
    bool vectorDefs = false;
    bool instTerms = false;
    bool pins = false;
    bool boundaries = false;
};

// The data ids of a design file's table of contents, in their fixed order.
QList<quint64> designTocIds(const DesignContents& contents);

// A design-file image under construction. The constructor writes the file
// header, reserves the TOC and writes the header body; sections are then
// placed in file order; finish() fills the TOC.
class DesignImage {
public:
    static constexpr qint64 kHeaderBodyOffset = 3124; // with up to 129 TOC entries
    static constexpr quint16 kSchemaRevision = 99;
    static constexpr quint16 kCompressedSchemaRevision = 100;

    // `sizeHint`: the expected image size (the writer grows past it as needed).
    DesignImage(QList<quint64> tocIds, quint16 schemaRevision, qint64 saveTime, qint64 sizeHint = 0);

    ByteWriter& writer() { return m_w; }
    qint64 size() const { return m_w.size(); }

    // Appends `bytes` as the section `id` (which the TOC must list).
    void place(quint64 id, const QByteArray& bytes);
    // The same, followed by zero bytes to the next multiple of 8.
    void placeAligned(quint64 id, const QByteArray& bytes);
    // Records a section that was written straight into writer() from `offset`.
    void record(quint64 id, qint64 offset);

    // The finished image, table of contents filled in.
    QByteArray finish();

private:
    void setEntry(quint64 id, quint64 offset, quint64 size);

    ByteWriter m_w;
    QList<quint64> m_ids;
    QList<quint64> m_offsets;
    QList<quint64> m_sizes;
};

// Writes the image to `path` through a temporary file that replaces the old
// file only when everything was written, creating missing directories first.
// False with the reason in `error` otherwise; an old file is then untouched.
bool saveDesignImage(const QString& path, const QByteArray& image, QString& error);

} // namespace oa
