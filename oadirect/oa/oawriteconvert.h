#pragma once

// From decoded shapes back to writer records: what tools/oarewrite and the
// round-trip tests write again.

#include "oashaperecords.h"
#include "oawriterecords.h"

namespace oa {

// The writer kind of a decoded sub type; -1 for codes the writer has no kind for.
int writeKindOfSubType(quint8 subType);
// The font code of a decoded font name ("roman" is 3); -1 when unknown.
int fontCodeOf(const QString& name);

// The writer record of a decoded shape: kind, layer-purpose, box, points, path
// and text attributes, arc angles; donuts get their centre and radii back from
// their outline. Net and pin references are left out. False for a sub type the
// writer cannot store.
bool toWriteShape(const ShapeRecord& in, WriteShapeRecord& out);

} // namespace oa

namespace oa {

class OaDatabase;

// The instances and connectivity of a decoded design as writer records: nets
// (name, type, signal type, global), terminals (name, type), pins (name,
// terminal), instances (every field the writer stores; generated names kept
// as names), instance terminals (instance, net, master terminal) and the
// integer, string, double and boolean properties with their owners. What the
// writer has no field for (a terminal's net, other property types) is left
// out. Decodes the groups it needs (OaError on a damaged file).
void toWriteDesign(const OaDatabase& db, QList<WriteInstRecord>& instances, WriteConnectivity& connectivity);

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
