// Every corpus design written again and read back, compared in every record
// and field the reader gives. A field may differ only where the table of
// listed differences below says why; every other difference fails.

#include "corpusfiles.h"
#include "oadatabase.h"
#include "oawriteconvert.h"
#include "oawritedesign.h"
#include "shareddata.h"

#include <QHash>
#include <QMap>

#include <gtest/gtest.h>

#include <cstdio>
#include <type_traits>

namespace {

// One fixed value goes into each image the test builds, so it cannot make results vary between
// designs or runs.
constexpr qint64 kClock = 1762420002;

// Differences the writer cannot avoid or does not yet avoid, each with its
// reason. Keys are "record.field".
const QMap<QString, QString>& listedDifferences()
{
    // Built once, on the first call. A key excuses only the tally key spelled exactly the same:
    // "prop" covers properties that did not come back, while a difference under "prop.value" still
    // fails. The reason must not be empty, because report() takes an empty reason to mean that the
    // key is not listed.
    static const QMap<QString, QString> listed = {
        {"shape.bbox.path", "a path's box is the writer's own (its outline grown by half the width on every side); "
                            "the file's box of a truncated path is tighter"},
        {"shape.route", "the writer has no route table: a shape's route membership is left out (oarewrite counts "
                        "it)"},
        {"shape.pointSource", "a path segment's points are computed from its segment record; written as a path's "
                              "points (which agree) they read back as stored"},
        {"net.inModule", "the writer puts every net in the top block's module, as nearly every real design does"},
        {"instTerm.inModule", "the writer puts every instance terminal in the top block's module, as nearly every "
                              "real design does"},
        {"instance.headerIndex", "the writer numbers its instance headers by first use, not as the file did"},
        {"prop", "properties the writer has no form for, or whose owner is left out (oarewrite counts them)"},
        {"via", "the writer has no via table: vias are left out (oarewrite counts them)"},
        {"param", "the writer has no parameter table: instance and via parameters are left out (oarewrite counts "
                  "them)"},
        {"boundary", "the writer stores the place-and-route boundary only (oarewrite counts the others)"},
    };
    return listed;
}

// Turns a compared value into text for the first-difference message. Types without a branch of
// their own, such as point lists and string lists, show as "(value)", so the message then gives
// the place but not the contents.
template <class T>
QString shown(const T& value)
{
    // The choice has to be made at compile time: each branch compiles only for its own kind of
    // type, and a plain if would have to compile them all for every T. A bool falls under the
    // arithmetic branch and shows as 0 or 1.
    if constexpr (std::is_enum_v<T>)
        return QString::number(int(value));
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else if constexpr (std::is_same_v<T, QString>)
        return QLatin1Char('"') + value + QLatin1Char('"');
    else if constexpr (std::is_same_v<T, oa::ObjBox>)
        return QStringLiteral("(%1,%2 %3,%4)").arg(value.x1).arg(value.y1).arg(value.x2).arg(value.y2);
    else
        return QStringLiteral("(value)");
}

// How often each field was compared and how often it differed, with the first
// difference of each.
class FieldTally
{
public:
    // Must be called before a design's comparisons, because field() and missing() put the current
    // path into the messages they keep.
    void setDesign(const QString& path) { m_design = path; }

    // Both values must deduce to the same T, and T needs an operator==. Callers therefore turn ids
    // and rows into names or plain values before calling, rather than passing numbers that may
    // change when the design is written.
    template <class T>
    void field(const char* key, const T& a, const T& b, const QString& where)
    {
        // Counted before the test for equality, so fields that agree also appear in the report
        // with their number of comparisons.
        ++m_compared[key];
        if (a == b)
            return;
        ++m_differ[key];
        // Only the first difference of a key is formatted and kept; later ones just raise the
        // count. The arg call taking four strings replaces all places in one pass, so a percent
        // sign in a path or name is not taken for a placeholder.
        if (!m_first.contains(key))
            m_first.insert(key, QStringLiteral("%1: %2: %3, read back %4").arg(m_design, where, shown(a), shown(b)));
    }
    // A record that did not come back.
    void missing(const char* key, int count, const QString& why)
    {
        // Callers pass a plain difference of two list sizes; zero or less records nothing and
        // creates no key.
        if (count <= 0)
            return;
        // The count goes into both maps because report() walks m_compared: a key found only in
        // m_differ would never be printed or returned. With 5 nets in the original and 3 read
        // back, "net" gains 2 compared and 2 differing.
        m_differ[key] += count;
        m_compared[key] += count;
        if (!m_first.contains(key))
            m_first.insert(key, QStringLiteral("%1: %2").arg(m_design, why));
    }

    // Sums single differences over all keys, listed or not, whereas report() returns one line for
    // each unlisted key however often it differed.
    int differences() const
    {
        int n = 0;
        for (int c : m_differ)
            n += c;
        return n;
    }

    // Prints every field's counts; the unlisted differences, one line each.
    QStringList report() const
    {
        // The returned lines are what makes the test fail; the printed counts only inform. QMap
        // iterates in key order, so related fields such as all "shape." keys stand together.
        QStringList unlisted;
        for (auto it = m_compared.cbegin(); it != m_compared.cend(); ++it) {
            const int differ = m_differ.value(it.key());
            // value() gives an empty string for a key that is not in the table, which is how
            // unlisted keys are told apart here and below.
            const QString listedAs = listedDifferences().value(it.key());
            std::printf("[ fields   ] %-26s %8d compared %7d differ%s\n", qPrintable(it.key()), it.value(), differ,
                differ && !listedAs.isEmpty() ? "  (listed)" : "");
            if (differ && listedAs.isEmpty())
                unlisted << QStringLiteral("%1 differs %2 times, first %3").arg(it.key()).arg(differ).arg(m_first.value(it.key()));
        }
        // A second pass over the table itself prints each listed key even when its count is 0, so
        // an entry that no longer excuses anything can be noticed.
        int listed = 0;
        for (auto it = listedDifferences().cbegin(); it != listedDifferences().cend(); ++it) {
            listed += m_differ.value(it.key());
            std::printf("[ listed   ] %-26s %7d: %s\n", qPrintable(it.key()), m_differ.value(it.key()), qPrintable(it.value()));
        }
        // The unlisted count is what remains of the total: 12 differences of which 9 are listed
        // print as 9 and 3.
        std::printf("[ fields   ] %d listed differences, %d unlisted\n", listed, differences() - listed);
        return unlisted;
    }

private:
    QString m_design;
    // Holds each key that m_differ holds, with at least as high a count, since field() and
    // missing() raise both together.
    QMap<QString, int> m_compared;
    QMap<QString, int> m_differ;
    // The message of the first difference for each key in m_differ; later designs do not replace
    // it.
    QMap<QString, QString> m_first;
};

// Ids are compared through names because the written design may number its nets differently. An id
// that matches no net gives an empty name.
QString netName(const oa::OaDatabase& db, quint32 id) // NetRecord::index
{
    for (const oa::NetRecord& n : db.nets())
        if (n.index == id)
            return db.text(n.name);
    return {};
}

// The argument is a row counted from 0 while the record's index counts from 1, so row 4 finds the
// terminal of index 5. The addition is unsigned: the largest quint32 wraps to 0 and looks for
// index 0.
QString termName(const oa::OaDatabase& db, quint32 row) // TermRecord::index - 1
{
    for (const oa::TermRecord& t : db.terms())
        if (t.index == row + 1)
            return db.text(t.name);
    return {};
}

// Takes the pin's index as it stands, without the step of one that termName() needs.
QString pinName(const oa::OaDatabase& db, quint32 id)
{
    for (const oa::PinRecord& p : db.pins())
        if (p.index == id)
            return p.name;
    return {};
}

// The net a terminal is on: the net whose first terminal it is.
QString netOfTerm(const oa::OaDatabase& db, const oa::TermRecord& t)
{
    // firstTerm is a row and index is one more, so the terminal of index 5 is matched by firstTerm
    // 4. A terminal that is no net's first gives an empty name.
    for (const oa::NetRecord& n : db.nets())
        if (n.firstTerm == t.index - 1)
            return db.text(n.name);
    return {};
}

// Vector instances name their definition by its id.
QString vectorDefName(const oa::OaDatabase& db, qint32 id)
{
    // The id is signed and the record's index is cast to match, so a small negative id finds
    // nothing and gives an empty name.
    for (const oa::VectorInstDefRecord& d : db.vectorInstDefs())
        if (qint32(d.index) == id)
            return d.name;
    return {};
}

// Properties name their instance by its row in the instance table.
QString instNameAtRow(const oa::OaDatabase& db, quint32 row)
{
    for (const oa::InstanceView i : db.instances())
        if (i.row() == qint32(row))
            return i.name();
    return {};
}

// Shapes are paired through w.shapeRows, not by position in the two lists, so a shape the
// conversion leaves out does not shift the pairs after it.
void compareShapes(FieldTally& t, const oa::OaDatabase& a, const oa::WriteDesignRecords& w, const oa::OaDatabase& b)
{
    // Maps an original shape's own index to its position in a.shapes(), as the two need not be
    // equal.
    QHash<qint32, qsizetype> atRow;
    for (qsizetype i = 0; i < a.shapes().size(); ++i)
        atRow.insert(a.shapes()[i].index(), i);
    // Measured against w.shapes, the shapes handed to the writer, so those the conversion did not
    // produce are not counted as lost here.
    t.missing("shape", int(w.shapes.size() - b.shapes().size()), QStringLiteral("shapes not read back"));
    for (const oa::ShapeView read : b.shapes()) {
        // w.shapeRows gives the original row for each new row, and atRow then gives the position.
        // If shapeRows[2] is 7, the shape read with index 2 is compared with the original shape of
        // index 7. A failed lookup at either step ends in -1 and the shape is skipped.
        const qsizetype found = atRow.value(w.shapeRows.value(read.index(), -1), -1);
        if (found < 0)
            continue;
        const oa::ShapeRecord x = a.shapes()[found].toRecord();
        const oa::ShapeRecord y = read.toRecord();
        const QString where = QStringLiteral("shape row %1 (%2)").arg(x.index).arg(oa::shapeSubTypeName(x.subType));
        t.field("shape.subType", x.subType, y.subType, where);
        t.field("shape.layer", x.layer, y.layer, where);
        t.field("shape.purpose", x.purpose, y.purpose, where);
        t.field("shape.reservedPurpose", x.reservedPurpose, y.reservedPurpose, where);
        t.field("shape.reservedCode", x.reservedCode, y.reservedCode, where);
        t.field("shape.points", x.points, y.points, where);
        t.field("shape.pointSource", x.pointSource, y.pointSource, where);
        // A route membership is compared as shape.route.
        t.field("shape.ownerKind", x.ownerKind == 2 ? quint8(0) : x.ownerKind, y.ownerKind, where);
        // The net counts only when the owner kind is 1; otherwise both sides use an empty name, so
        // whatever the net field holds for another owner is not compared.
        t.field("shape.net", x.ownerKind == 1 ? netName(a, quint32(x.net)) : QString(),
            y.ownerKind == 1 ? netName(b, quint32(y.net)) : QString(), where);
        t.field("shape.pin", x.ownerKind == 3 ? pinName(a, quint32(x.pin)) : QString(),
            y.ownerKind == 3 ? pinName(b, quint32(y.pin)) : QString(), where);
        // Compared as a yes or no under a listed key. The owner kind above reads 2 as 0 for the
        // original, so one lost route membership is not reported a second time under an unlisted
        // key.
        t.field("shape.route", x.ownerKind == 2, y.ownerKind == 2, where);
        // Path boxes have a key of their own because only they are listed; a differing box on any
        // other shape still fails.
        t.field(x.subType == 5 ? "shape.bbox.path" : "shape.bbox", x.bbox, y.bbox, where);
        // The original's subtype decides which of the groups below are compared. A subtype that
        // changed on the way is reported by "shape.subType" above.
        if (x.subType >= 9) {
            t.field("text.text", x.text, y.text, where);
            t.field("text.origin", x.origin, y.origin, where);
            t.field("text.height", x.height, y.height, where);
            t.field("text.alignment", x.alignment, y.alignment, where);
            t.field("text.hasAlignment", x.hasAlignment, y.hasAlignment, where);
            t.field("text.orientation", x.orientation, y.orientation, where);
            t.field("text.font", x.font, y.font, where);
            t.field("text.overbar", x.overbar, y.overbar, where);
            t.field("text.visible", x.visible, y.visible, where);
            t.field("text.drafting", x.drafting, y.drafting, where);
        }
        if (x.subType == 5) {
            t.field("path.width", x.width, y.width, where);
            t.field("path.hasWidth", x.hasWidth, y.hasWidth, where);
            t.field("path.style", x.pathStyle, y.pathStyle, where);
            t.field("path.beginExt", x.beginExt, y.beginExt, where);
            t.field("path.endExt", x.endExt, y.endExt, where);
        }
        if (x.subType == 0) {
            t.field("arc.startAngle", x.startAngle, y.startAngle, where);
            t.field("arc.stopAngle", x.stopAngle, y.stopAngle, where);
            t.field("arc.ellipse", x.ellipse, y.ellipse, where);
        }
    }
}

// Records are paired by position, so the writer has to keep the order of each list. If nets A, B,
// C came back as A, C, one net would count as missing and B would be compared with C.
void compareConnectivity(FieldTally& t, const oa::OaDatabase& a, const oa::OaDatabase& b)
{
    t.missing("net", int(a.nets().size() - b.nets().size()), QStringLiteral("nets not read back"));
    // Stops at the shorter list; the surplus of the original was counted by missing() just above.
    // The loops below do the same.
    for (qsizetype i = 0; i < qMin(a.nets().size(), b.nets().size()); ++i) {
        const oa::NetRecord &x = a.nets()[i], &y = b.nets()[i];
        const QString where = QStringLiteral("net %1 (%2)").arg(i).arg(a.text(x.name));
        t.field("net.name", a.text(x.name), b.text(y.name), where);
        t.field("net.subType", x.subType, y.subType, where);
        t.field("net.sigType", x.sigType, y.sigType, where);
        t.field("net.isGlobal", x.isGlobal, y.isGlobal, where);
        t.field("net.firstTerm", termName(a, x.firstTerm), termName(b, y.firstTerm), where);
        t.field("net.inBlock", x.inBlock, y.inBlock, where);
        t.field("net.inModule", x.inModule, y.inModule, where);
    }
    t.missing("term", int(a.terms().size() - b.terms().size()), QStringLiteral("terminals not read back"));
    for (qsizetype i = 0; i < qMin(a.terms().size(), b.terms().size()); ++i) {
        const oa::TermRecord &x = a.terms()[i], &y = b.terms()[i];
        const QString where = QStringLiteral("terminal %1 (%2)").arg(i).arg(a.text(x.name));
        t.field("term.name", a.text(x.name), b.text(y.name), where);
        t.field("term.subType", x.subType, y.subType, where);
        t.field("term.termType", x.termType, y.termType, where);
        t.field("term.net", netOfTerm(a, x), netOfTerm(b, y), where);
        t.field("term.reserved", x.reserved, y.reserved, where);
    }
    t.missing("pin", int(a.pins().size() - b.pins().size()), QStringLiteral("pins not read back"));
    for (qsizetype i = 0; i < qMin(a.pins().size(), b.pins().size()); ++i) {
        const oa::PinRecord &x = a.pins()[i], &y = b.pins()[i];
        const QString where = QStringLiteral("pin %1 (%2)").arg(i).arg(x.name);
        t.field("pin.name", x.name, y.name, where);
        t.field("pin.term", termName(a, x.term), termName(b, y.term), where);
    }
    t.missing("instTerm", int(a.instTerms().size() - b.instTerms().size()),
        QStringLiteral("instance terminals not read back"));
    for (qsizetype i = 0; i < qMin(a.instTerms().size(), b.instTerms().size()); ++i) {
        const oa::InstTermRecord &x = a.instTerms()[i], &y = b.instTerms()[i];
        const QString where = QStringLiteral("instance terminal %1").arg(i);
        t.field("instTerm.inst", instNameAtRow(a, x.inst), instNameAtRow(b, y.inst), where);
        t.field("instTerm.net", netName(a, x.net), netName(b, y.net), where);
        // A terminal its header names is that name; its position among the
        // header's names is the writer's own.
        t.field("instTerm.termName", a.text(x.termName), b.text(y.termName), where);
        // The number is compared only when the original gives no terminal name, as then nothing
        // else identifies the terminal.
        if (a.text(x.termName).isEmpty())
            t.field("instTerm.term", x.term, y.term, where);
        t.field("instTerm.subType", x.subType, y.subType, where);
        t.field("instTerm.implicit", x.implicit, y.implicit, where);
        t.field("instTerm.inBlock", x.inBlock, y.inBlock, where);
        t.field("instTerm.inModule", x.inModule, y.inModule, where);
    }
}

// Paired by position like the connectivity lists, with references to vector definitions compared
// by name rather than by id.
void compareInstances(FieldTally& t, const oa::OaDatabase& a, const oa::OaDatabase& b)
{
    t.missing("instance", int(a.instances().size() - b.instances().size()), QStringLiteral("instances not read back"));
    for (qsizetype i = 0; i < qMin(a.instances().size(), b.instances().size()); ++i) {
        const oa::InstanceView x = a.instances()[i], y = b.instances()[i];
        const QString where = QStringLiteral("instance %1 (%2)").arg(i).arg(x.name());
        t.field("instance.name", x.name(), y.name(), where);
        t.field("instance.origin", x.origin(), y.origin(), where);
        t.field("instance.orientation", x.orientation(), y.orientation(), where);
        t.field("instance.subType", x.subType(), y.subType(), where);
        // Library, cell and view are compared as one list, so a master that differs in several
        // names still counts once; its message shows "(value)" instead of the names.
        t.field("instance.master", QStringList{x.libName(), x.cellName(), x.viewName()},
            QStringList{y.libName(), y.cellName(), y.viewName()}, where);
        t.field("instance.isArray", x.isArray(), y.isArray(), where);
        // Two equalities are folded into one bool and compared with true. A difference here
        // therefore prints as 0, read back 1, which says that the pair disagrees but not what its
        // values are. Size and vector range below work the same way.
        t.field("instance.spacing", x.dx() == y.dx() && x.dy() == y.dy(), true, where);
        t.field("instance.size", x.rows() == y.rows() && x.cols() == y.cols(), true, where);
        t.field("instance.vectorDef", vectorDefName(a, x.vectorDefIndex()), vectorDefName(b, y.vectorDefIndex()), where);
        t.field("instance.vectorRange", x.vectorStart() == y.vectorStart() && x.vectorStop() == y.vectorStop(), true, where);
        t.field("instance.vectorBit", x.vectorBit(), y.vectorBit(), where);
        t.field("instance.headerIndex", x.headerIndex(), y.headerIndex(), where);
        t.field("instance.decodeError", x.decodeError(), y.decodeError(), where);
    }
    t.missing("vectorInstDef", int(a.vectorInstDefs().size() - b.vectorInstDefs().size()),
        QStringLiteral("vector instance definitions not read back"));
    for (qsizetype i = 0; i < qMin(a.vectorInstDefs().size(), b.vectorInstDefs().size()); ++i) {
        const oa::VectorInstDefRecord &x = a.vectorInstDefs()[i], &y = b.vectorInstDefs()[i];
        const QString where = QStringLiteral("vector instance definition %1 (%2)").arg(i).arg(x.name);
        t.field("vectorInstDef.name", x.name, y.name, where);
        t.field("vectorInstDef.rangeStart", x.rangeStart, y.rangeStart, where);
        t.field("vectorInstDef.rangeEnd", x.rangeEnd, y.rangeEnd, where);
    }
    // Only the numbers of vias and parameters are compared; both keys are listed, so a loss is
    // reported without failing the test.
    t.missing("via", int(a.vias().size() - b.vias().size()), QStringLiteral("vias not read back"));
    t.missing("param", int(a.params().size() - b.params().size()), QStringLiteral("parameters not read back"));
}

// Filters the original down to the boundaries the writer stores before pairing by position;
// pairing the unfiltered list would set boundaries of other kinds against the wrong records.
void compareBoundaries(FieldTally& t, const oa::OaDatabase& a, const oa::OaDatabase& b)
{
    // Holds pointers into a.boundaries(), not copies, so that list must stay in place and
    // unchanged while pr is in use.
    QList<const oa::BoundaryRecord*> pr;
    for (const oa::BoundaryRecord& r : a.boundaries())
        if (oa::isPrBoundary(r))
            pr << &r;
    // The two losses use different keys on purpose: other kinds fall under the listed "boundary",
    // while a lost place-and-route boundary falls under "boundary.pr" and fails. With 4 originals
    // of which 1 is place-and-route, and 1 read back, "boundary" gains 3 and "boundary.pr"
    // nothing.
    t.missing("boundary", int(a.boundaries().size() - pr.size()), QStringLiteral("boundaries of other kinds"));
    t.missing("boundary.pr", int(pr.size() - b.boundaries().size()), QStringLiteral("boundaries not read back"));
    for (qsizetype i = 0; i < qMin(pr.size(), b.boundaries().size()); ++i) {
        const oa::BoundaryRecord &x = *pr[i], &y = b.boundaries()[i];
        const QString where = QStringLiteral("boundary %1").arg(i);
        t.field("boundary.subType", x.subType, y.subType, where);
        t.field("boundary.name", x.name, y.name, where);
        t.field("boundary.outline", oa::boundaryPolygon(x), oa::boundaryPolygon(y), where);
    }
}

// Properties written, in order, with their owners: a shape's by its new
// row, an instance's by its name, a member's by its owner's name.
void compareProps(FieldTally& t, const oa::OaDatabase& a, const oa::WriteDesignRecords& w, const oa::OaDatabase& b)
{
    // Measured against all original properties, including those the conversion dropped, which is
    // why "prop" is a listed key.
    t.missing("prop", int(a.props().size() - b.props().size()), QStringLiteral("properties not read back"));
    // Finds an original property by its row, one less than its index; used both for the pairs and
    // for the owner of a member property.
    QHash<quint32, const oa::PropRecord*> atRow;
    for (const oa::PropRecord& p : a.props())
        atRow.insert(p.index - 1, &p);
    // The inverse of w.shapeRows, from original row to new row. With shapeRows of 4 and 7,
    // original row 7 becomes new row 1.
    QHash<qint32, qint32> newShapeRow;
    for (qsizetype i = 0; i < w.shapeRows.size(); ++i)
        newShapeRow.insert(w.shapeRows[i], qint32(i));
    // The property at position i in the written design came from original row w.propRows[i]. Each
    // of those rows must belong to a property of the original, because the pointer found is
    // dereferenced without a test.
    for (qsizetype i = 0; i < qMin(b.props().size(), w.propRows.size()); ++i) {
        const oa::PropRecord &x = *atRow.value(w.propRows[i]), &y = b.props()[i];
        const QString where = QStringLiteral("property %1 (%2)").arg(i).arg(a.text(x.name));
        t.field("prop.name", a.text(x.name), b.text(y.name), where);
        t.field("prop.subType", x.subType, y.subType, where);
        t.field("prop.value", a.text(x.value), b.text(y.value), where);
        t.field("prop.appType", a.text(x.appType), b.text(y.appType), where);
        t.field("prop.ownerType", x.ownerType, y.ownerType, where);
        // The original's owner is brought into the terms of the written design. For a shape,
        // original row 7 becomes "1" in the example above, and a shape that was not written gives
        // "-1". Owner types without a rule here are compared by their plain index.
        const QString ownerA = x.ownerType == 26 ? QString::number(newShapeRow.value(qint32(x.ownerIndex), -1))
            : x.ownerType == 18                  ? instNameAtRow(a, x.ownerIndex)
            : x.ownerType == 0                   ? a.text(atRow.value(x.ownerIndex)->name)
                                                 : QString::number(x.ownerIndex);
        // The side read back needs no translation of shape rows, since it already holds new ones.
        // For a member property the owner index is used as a position in b.props(), where the
        // original goes through atRow.
        const QString ownerB = y.ownerType == 26 ? QString::number(y.ownerIndex)
            : y.ownerType == 18                  ? instNameAtRow(b, y.ownerIndex)
            : y.ownerType == 0                   ? b.text(b.props().value(y.ownerIndex).name)
                                                 : QString::number(y.ownerIndex);
        t.field("prop.owner", ownerA, ownerB, where);
    }
}

// Each design is loaded, converted to write records, built as an image in memory, read back and
// compared. Differences are gathered rather than asserted one by one, so a single run reports on
// the whole corpus.
TEST(WriteCorpusFields, DesignsWrittenAgainReadBackInEveryField)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    // Shared by all designs, so the counts are totals over the corpus.
    FieldTally tally;
    int designs = 0;
    QStringList failures;
    QMap<QString, int> leftOut;
    for (const oatest::CorpusFile& f : oatest::corpusDatabases(corpus)) {
        if (!f.isDesign())
            continue;
        oa::OaDatabase original;
        // Files that do not load are passed over without failing; the minimum number of designs at
        // the end keeps the test from passing with hardly anything compared.
        if (!original.load(f.path))
            continue;
        oa::WriteDesignRecords w;
        try {
            w = oa::toWriteDesign(original);
        } catch (const oa::OaError&) {
            continue; // damaged files are the reader's tests' business
        }
        // These totals are only printed. They are added before the image is read back, so they
        // include designs that then fail to load.
        for (auto it = w.leftOut.cbegin(); it != w.leftOut.cend(); ++it)
            leftOut[it.key()] += it.value();
        ++designs;
        // Has to come before the comparisons below, or their messages would name the previous
        // design.
        tally.setDesign(f.path);
        oa::OaDatabase again;
        if (!again.loadData(
                oa::buildGeneralDesignImage("top", w.shapes, w.instances, w.connectivity, kClock, false))) {
            // Unlike an original that does not load, a written image that cannot be read is a
            // failure. The loop still goes on to the next design.
            failures << f.path + ": " + again.error();
            continue;
        }
        compareShapes(tally, original, w, again);
        compareConnectivity(tally, original, again);
        compareInstances(tally, original, again);
        compareBoundaries(tally, original, again);
        compareProps(tally, original, w, again);
    }
    std::printf("[ corpus   ] %d designs written again and read back\n", designs);
    for (auto it = leftOut.cbegin(); it != leftOut.cend(); ++it)
        std::printf("[ left out ] %7d %s\n", it.value(), qPrintable(it.key()));
    // Adds one line for each unlisted key that differed, beside any images that could not be read,
    // so the final check covers both.
    failures << tally.report();
    EXPECT_GT(designs, 100);
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

} // namespace
