#pragma once

// Small design images for the shape and design decoders, laid out as the
// corpus files lay out their columns (little-endian): a shape table with its
// layer-purpose pairs and sub-tables, instance and via tables with their
// headers, the name table and the strings they refer to.

#include "oaimagebuilder.h"

#include "oageometry.h"
#include "oashapelist.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace oatest {

using Column = OaImageBuilder::Column;

// Column encodings.
QByteArray le2(quint16 v);
QByteArray le4(quint32 v);
QByteArray f8(double v);
QByteArray zeros(int n);
// A marked index table (marker, width code 4, entries) after `prefix` zero bytes.
QByteArray markedColumn(const QList<quint32>& entries, int prefix);
// Packed points: the first absolute, then deltas.
QByteArray packedPoints(const QList<oa::ObjPoint>& points);

// One shape row.
struct ShapeRow {
    quint8 subType = 8;
    oa::ObjBox box;
    quint32 lpp = 1;     // 1-based layer-purpose pair; 0 none
    quint32 subData = 0; // 1-based row in its kind's sub-tables; 0 the row itself
    bool deleted = false;
    quint8 ownerKind = 0;
};

// How a point-data member table keeps its status words: `width` bytes each,
// and after those of the arrays, the stored words `further` of entries that
// have no array of their own (their offsets name the last array's).
struct PointStatusWords {
    int width = 4;
    QList<quint32> further;
};
// A point-data sub-table (member 778, 779 or 780) whose member table describes
// `arrays` (in sub-data order); `member` is the sub-member that holds it.
QByteArray pointDataSubTable(const QList<QList<oa::ObjPoint>>& arrays, quint64 member = 768,
    const QList<Column>& more = {}, const PointStatusWords& statusWords = {});
// A sub-table whose columns follow one another (text, path, arc, donut and
// segment attributes).
QByteArray subTable(const QList<Column>& columns);

class LayoutFixture {
public:
    // Layer-purpose pairs as stored: layer + 1 (0 with a layer header), purpose
    // reference (purpose + 21; 1-20 reserved), layer header row or -1.
    struct Lpp {
        quint32 layer;
        quint32 purpose;
        qint32 header = -1;
    };
    QList<Lpp> lpps{{6, 22}};
    QList<quint32> headerLayers; // layer header table: layer + 1 per row
    QList<quint32> headerMasks;
    QList<ShapeRow> rows;
    QList<Column> shapeColumns; // further shape-table members (sub-tables)
    quint32 numUsed = 0;        // 0: the number of rows
    QStringList strings;
    QList<std::pair<quint32, QList<Column>>> tables; // further object tables by type
    // The image in the other byte order: its row boxes too, which are read
    // in the file's order (the index columns are little-endian in both).
    bool opposite = false;

    QByteArray build() const;
};

// A design with instances and vias. Names are looked up through the name
// table: nameIndex() gives a name's 1-based row in it.
class DesignFixture {
public:
    struct Inst {
        quint16 flags = 0x0001;  // bits 0-1 sub type, 4-7 orientation, 15 deleted
        quint16 status = 0x0020; // bit 5 in block, 8 implicit, 9 excluded
        oa::ObjPoint origin;
        quint32 header = 1;      // 1-based instance header
        quint32 nameRef = 0;     // stored name reference + 1 (0: none)
        quint32 subData = 0;
    };
    struct Header {
        QString lib, cell, view;
    };
    // Vias as the files keep them: each via names a header, and the header a
    // standard via definition (with the via's parameter set) or a custom
    // via's master.
    struct Via {
        quint16 flags = 0x0004; // bits 4-7 orientation, 15 deleted
        oa::ObjPoint origin;
        quint32 header = 2;     // 1-based via header, 0 none
    };
    struct ViaHeader {
        ViaHeader(const QString& definition, quint32 set = 0, quint16 headerFlags = 0x0090)
            : def(definition), paramSet(set), flags(headerFlags)
        {
        }
        static ViaHeader custom(const QString& lib, const QString& cell, const QString& view)
        {
            ViaHeader h{QString()};
            h.lib = lib;
            h.cell = cell;
            h.view = view;
            return h;
        }
        QString def;             // a standard via's definition
        quint32 paramSet = 0;    // 1-based parameter set, 0 none
        quint16 flags = 0x0090;  // bit 15 deleted
        QString lib, cell, view; // a custom via's master
    };
    QList<Inst> insts;
    quint32 instRowCount = 0;  // the Inst table's stored row count; 0: the number of rows
    QList<Header> headers;
    QList<Column> instColumns; // array and vector sub-tables
    QList<Via> vias;
    QList<ViaHeader> viaHeaders;
    QList<QList<quint32>> paramSets; // 22 words each
    bool viaRowCount = true;         // store the via table's row count
    QList<std::pair<quint32, QList<Column>>> tables; // further object tables by type
    // The image in the other byte order: its row boxes too, which are read
    // in the file's order (the index columns are little-endian in both).
    bool opposite = false;

    quint32 nameIndex(const QString& name) const; // after build(): 1-based row in the name table
    QByteArray build();

private:
    QStringList m_names;
    quint32 name(const QString& text);
};

// A layout with a row of every kind and the sub-tables they read (points,
// texts, path attributes, arcs, donuts, path segments), and a design with
// instances, arrays, vectors, vias and their parameter sets: seeds for the
// robustness test and the fuzz target.
QByteArray richLayoutImage();
QByteArray richDesignImage();

// Decoded shapes as owning copies, which compare field by field.
QList<oa::ShapeRecord> shapeRecords(const oa::ShapeList& shapes);

} // namespace oatest
