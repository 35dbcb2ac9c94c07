#pragma once

// From decoded shapes back to writer records: what tools/oarewrite and the
// round-trip tests write again.

#include "oashapelist.h"
#include "oawriterecords.h"

#include <QMap>

namespace oa {

// The writer kind of a decoded sub type; -1 for codes the writer has no kind for.
int writeKindOfSubType(quint8 subType);

// The writer record of a decoded shape: kind, layer-purpose, box, points, path
// and text attributes, arc angles; donuts get their centre and radii back from
// their outline. Net and pin references are left out. False for a sub type the
// writer cannot store.
bool toWriteShape(const ShapeView& in, WriteShapeRecord& out);

} // namespace oa

namespace oa {

class OaDatabase;

// A decoded design as writer records: what tools/oarewrite and the corpus
// round trips write again.
struct WriteDesignRecords {
    // Shapes in the reader's order, with their net and pin references.
    QList<WriteShapeRecord> shapes;
    QList<qint32> shapeRows; // the decoded row (ShapeView::index) of each shape
    // Instances (every field the writer stores; generated names kept as names).
    QList<WriteInstRecord> instances;
    // Nets (name, type, signal type, global), terminals (name, type), pins
    // (name, terminal), instance terminals (instance, net, master terminal),
    // the integer, string, double, boolean, application and hierarchical
    // properties with their owners, and the place-and-route boundary's outline.
    WriteConnectivity connectivity;
    QList<quint32> propRows; // the decoded row (PropRecord::index - 1) of each property
    // What is left out, as the writer has no form for it, by kind ("vias
    // (the writer has no via table)") with counts.
    QMap<QString, int> leftOut;
};

// Decodes the shape and table groups it needs (OaError on a damaged file).
// What the writer has no form for is counted in `leftOut`.
WriteDesignRecords toWriteDesign(const OaDatabase& db);

// Every property of a database that holds properties only (a data.dm), in
// file order, as writer records that write the same properties back: owners
// within the properties (the members of hierarchical properties) point at
// their new positions, application values keep their type and bytes. False,
// with the reason in `error` and `props` empty, when anything the file holds
// would not come back the same: another kind of table (beyond the top module,
// block and occurrence the writer's own files hold), property rows the
// reader does not list, a value whose text does not give the stored value
// back (double, float, time, enum, ranges), an owner outside the properties
// or a text with bytes that are not UTF-8. Decodes the table group (OaError
// on a damaged file).
bool toWriteProps(const OaDatabase& db, QList<WritePropRecord>& props, QString& error);

} // namespace oa
