// Dump sections of boundaries, blockages, features and figure groups.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

namespace oa {

namespace {

// Prints the boundary, blockage, feature, feature policy and figure group parts of the dump as
// text, one line per record. The two functions at the end are the way in; both take the shared
// DumpContext, which holds the tables to read and the stream to write to. Plain tables go through
// recordSection with a function that writes one record. Tables whose lines name a record of
// another table open their section with beginSection and build a name lookup before their loop. A
// field equal to kNoRef counts as unset and is normally left out of the line.
constexpr auto kInDesign = DumpContext::WhenEmpty::TableLineInDesign;

// The format must hold %1 for x and %2 for y. With "( %1,%2)" the point 5,-3 becomes "( 5,-3)".
QString pointText(const char* format, const ObjPoint& p)
{
    return QString::fromLatin1(format).arg(p.x).arg(p.y);
}

// The boundary the pr-boundary block shows: the first place-and-route
// boundary with a valid box, else the first boundary with one.
const BoundaryRecord* shownBoundary(const QList<BoundaryRecord>& boundaries)
{
    for (const BoundaryRecord& b : boundaries)
        if (isPrBoundary(b) && b.bboxValid)
            return &b;
    // Runs only after the whole list has been searched for a place-and-route boundary, so a later
    // one of those still wins over an earlier plain boundary with a valid box.
    for (const BoundaryRecord& b : boundaries)
        if (b.bboxValid)
            return &b;
    // Null sends dumpBoundarySections to the plain table listing. Any other result points into the
    // caller's list and holds only while that list is unchanged.
    return nullptr;
}

void writePrBoundary(DumpContext& ctx, const BoundaryRecord& boundary)
{
    ctx.separator();
    ctx.out << "pr-boundary:\n";
    QStringList corners;
    // A polygon is spelled out only when points are stored and they form more than a rectangle;
    // otherwise the four corners of the box say the same.
    if (boundary.storedPoints && !boundaryIsRectangle(boundary)) {
        for (const ObjPoint& p : boundaryPolygon(boundary))
            corners << pointText("( %1,%2)", p);
    } else {
        const ObjBox& b = boundary.bbox;
        // Corners start at x1,y1 and go along the x1 side first: a box 0,0 to 10,5 gives ( 0,0) (
        // 0,5) ( 10,5) ( 10,0).
        for (const ObjPoint& p : {ObjPoint{b.x1, b.y1}, ObjPoint{b.x1, b.y2}, ObjPoint{b.x2, b.y2}, ObjPoint{b.x2, b.y1}})
            corners << pointText("( %1,%2)", p);
    }
    ctx.out << corners.join(QLatin1Char(' ')) << '\n';
}

// Reached only when no boundary has a valid box, which is why the line shows no box.
void writeBoundary(DumpContext& ctx, const BoundaryRecord& boundary)
{
    ctx.out << "boundary " << QString::number(boundary.index);
    if (!boundary.name.isEmpty())
        ctx.out << " \"" << escapedText(boundary.name) << '"';
    ctx.out << " subtype " << boundarySubTypeName(boundary.subType);
    if (boundary.storedPoints) {
        ctx.out << " storedPoints";
        // The flag and the points are separate facts: a record can say storedPoints and still have
        // no point list to print.
        if (boundary.hasPoints) {
            ctx.out << " points";
            for (const ObjPoint& p : boundary.points)
                ctx.out << pointText(" (%1,%2)", p);
        }
    }
    ctx.out << '\n';
}

void writeBlockage(DumpContext& ctx, const BlockageRecord& blockage)
{
    ctx.out << "blockage " << QString::number(blockage.index);
    if (blockage.subType != 0)
        ctx.out << " subtype " << QString::number(blockage.subType);
    if (blockage.bboxValid)
        ctx.out << ' ' << boxText(blockage.bbox);
    ctx.out << '\n';
}

// An id of 0 counts as unset, but dataModelRev is tested against kNoRef, so a revision of 0 is
// still printed.
void writeFeature(DumpContext& ctx, const FeatureRecord& feature)
{
    ctx.out << "feature " << QString::number(feature.index);
    if (!feature.name.isEmpty())
        ctx.out << " \"" << escapedText(feature.name) << '"';
    if (feature.featureId != 0)
        ctx.out << " id " << QString::number(feature.featureId);
    if (feature.dataModelRev != kNoRef)
        ctx.out << " dataModelRev " << QString::number(feature.dataModelRev);
    if (feature.firstPolicy != kNoRef)
        ctx.out << " firstPolicy " << refPlusOne(feature.firstPolicy);
    ctx.out << '\n';
}

QString operationName(quint32 operation)
{
    // The null entry lets the operation value serve as the index. The range test keeps it from
    // being read: 2 gives openInAppend, while 0 and 7 are printed as numbers.
    static const char* const kNames[] = {nullptr, "open", "openInAppend", "openInEditable", "save"};
    return operation >= 1 && operation <= 4 ? QString::fromLatin1(kNames[operation]) : QString::number(operation);
}

// An unset end of the revision range becomes a star, so 3 with no second revision reads 3:* in the
// policy line.
QString kitRevText(quint32 rev)
{
    return rev == kNoRef ? QStringLiteral("*") : QString::number(rev);
}

void dumpFeaturePolicies(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    if (!ctx.beginSection(QStringLiteral("FeaturePolicy"), t.featurePolicies.size(), kInDesign, 74))
        return;
    // Built once before the loop, so the policies share one lookup instead of each searching the
    // features.
    const ReferencedName<FeatureRecord> features(t.features, "feature");
    for (const FeaturePolicyRecord& policy : t.featurePolicies) {
        ctx.out << "featurePolicy " << QString::number(policy.index);
        if (policy.feature != kNoRef)
            ctx.out << " feature " << features.at(policy.feature);
        if (policy.operation != kNoRef)
            ctx.out << " op " << operationName(policy.operation);
        // Only the value 1 has a text; a policy with another action shows no action at all.
        if (policy.action == 1)
            ctx.out << " action notPermitted";
        // One set end is enough to print the range, so *:* does not occur.
        if (policy.kitRev1 != kNoRef || policy.kitRev2 != kNoRef)
            ctx.out << " kitRev " << kitRevText(policy.kitRev1) << ':' << kitRevText(policy.kitRev2);
        if (policy.next != kNoRef)
            ctx.out << " next " << refPlusOne(policy.next);
        ctx.out << '\n';
    }
}

void writeFigGroup(DumpContext& ctx, const FigGroupRecord& group)
{
    ctx.out << "figGroup " << QString::number(group.index);
    if (!group.name.isEmpty())
        ctx.out << " \"" << escapedText(group.name) << '"';
    // An origin at 0,0 is dropped, so such a group reads the same as one without an origin.
    if (group.hasOrigin && (group.origin.x != 0 || group.origin.y != 0))
        ctx.out << pointText(" origin (%1,%2)", group.origin);
    if (group.bboxValid)
        ctx.out << ' ' << boxText(group.bbox);
    if (group.firstMem != kNoRef)
        ctx.out << " firstMem " << refPlusOne(group.firstMem);
    if (group.ordered)
        ctx.out << " ordered";
    ctx.out << '\n';
}

void dumpFigGroupMems(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    if (!ctx.beginSection(QStringLiteral("FigGroupMem"), t.figGroupMems.size(), kInDesign, 76))
        return;
    const ReferencedName<FigGroupRecord> groups(t.figGroups, "figGroup");
    for (const FigGroupMemRecord& mem : t.figGroupMems) {
        ctx.out << "figGroupMem " << QString::number(mem.index);
        if (mem.figGroup != kNoRef)
            ctx.out << " figGroup " << groups.at(mem.figGroup);
        // With a type the object is written even when it is unset; without a type the line falls
        // back to "fig" and needs a set object.
        if (mem.objectType != kNoRef)
            // A member without an object shows #0: the reference plus one in 32 bits.
            ctx.out << ' ' << designDataTypeName(mem.objectType) << " #" << QString::number(quint32(mem.object + 1));
        else if (mem.object != kNoRef)
            ctx.out << " fig #" << refPlusOne(mem.object);
        if (mem.next != kNoRef)
            ctx.out << " next " << refPlusOne(mem.next);
        ctx.out << '\n';
    }
}

} // namespace

void dumpBoundarySections(DumpContext& ctx)
{
    const QList<BoundaryRecord>& boundaries = ctx.db.tables.boundaries;
    // The block replaces the table: once one boundary has a valid box, the others are not listed.
    if (const BoundaryRecord* shown = shownBoundary(boundaries))
        writePrBoundary(ctx, *shown);
    else
        recordSection(ctx, "Boundary", boundaries, kInDesign, 37, writeBoundary);
}

void dumpBlockageAndFeatureSections(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    recordSection(ctx, "Blockage", t.blockages, kInDesign, 51, writeBlockage);
    recordSection(ctx, "Feature", t.features, kInDesign, 73, writeFeature);
    dumpFeaturePolicies(ctx);
    recordSection(ctx, "FigGroup", t.figGroups, kInDesign, 75, writeFigGroup);
    dumpFigGroupMems(ctx);
}

} // namespace oa
