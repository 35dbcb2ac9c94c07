// Dump sections of technology data and of the object tables no section shows.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

#include <algorithm>
#include <iterator>

namespace oa {

namespace {

// Object-table types that a section of the dump shows, per database kind.
bool shownBySection(quint16 dbType, quint32 type)
{
    // dumpUnlistedTables prints the tables whose type is missing here, so a type belongs in the
    // list of its database kind once a section shows it, or its table would appear a second time
    // in short form. The test goes by type alone: a listed type is skipped there even when its
    // section printed nothing.
    static const quint32 kDesign[] = {1, 2, 12, 14, 16, 18, 19, 20, 21, 23, 24, 25, 26, 28, 30, 37, 51, 52, 61, 62,
        71, 73, 74, 75, 76, 77};
    static const quint32 kTech[] = {1, 2, 4, 7, 8, 9, 10, 12, 13, 15, 18, 19, 20, 26, 27, 28, 29};
    // Type 0 counts as shown for any database kind, though neither list holds it.
    if (type == 0)
        return true;
    if (dbType == DbType::Design)
        return std::find(std::begin(kDesign), std::end(kDesign), type) != std::end(kDesign);
    if (dbType == DbType::Tech)
        return std::find(std::begin(kTech), std::end(kTech), type) != std::end(kTech);
    // A database that is neither a design nor a technology has no lists, so its tables of nonzero
    // type all go to the unlisted form.
    return false;
}

constexpr auto kNothing = DumpContext::WhenEmpty::Nothing;

// The technology data types whose name lists come before the constraints.
constexpr quint32 kEarlyNameLists[] = {7, 9, 26, 28, 15};

bool isReservedPurpose(const QString& name)
{
    // Built on the first call and kept. The match is exact, case included: "gapFill" is reserved,
    // "gapfill" is not.
    static const QStringList kReserved = {QStringLiteral("drawing"), QStringLiteral("fill"), QStringLiteral("slot"),
        QStringLiteral("OPCSerif"), QStringLiteral("OPCAntiSerif"), QStringLiteral("annotation"),
        QStringLiteral("gapFill"), QStringLiteral("redundant"), QStringLiteral("oaAny"), QStringLiteral("oaNo"),
        QStringLiteral("oaFillOPC"), QStringLiteral("oaCustomFill")};
    return kReserved.contains(name);
}

void writeLayer(DumpContext& ctx, const TechNameRecord& layer)
{
    ctx.out << "layer " << QString::number(layer.number) << " \"" << escapedText(layer.name) << "\"\n";
}

void writePurpose(DumpContext& ctx, const TechNameRecord& purpose)
{
    // A reserved purpose is printed without its number. Its name needs no escaping because it
    // equals one of the fixed words above; other names come from the database and are escaped.
    if (isReservedPurpose(purpose.name))
        ctx.out << "purpose \"" << purpose.name << "\" (reserved)\n";
    else
        ctx.out << "purpose " << QString::number(purpose.number) << " \"" << escapedText(purpose.name) << "\"\n";
}

// Group members and constraint-group members share their line.
template <typename Record>
void writeMemberLine(QTextStream& out, const char* word, const Record& mem)
{
    // Works for any record with index, group, object and objectType. The fields equal to kNoRef
    // are left out, so a group member with index 4, no group, no object and type 7 gives "groupMem
    // 4 type 7". The type is a plain number and does not go through refPlusOne as the two
    // references do.
    out << word << ' ' << QString::number(mem.index);
    if (mem.group != kNoRef)
        out << " group #" << refPlusOne(mem.group);
    if (mem.object != kNoRef)
        out << " object #" << refPlusOne(mem.object);
    if (mem.objectType != kNoRef)
        out << " type " << QString::number(mem.objectType);
    out << '\n';
}

void writeValue(DumpContext& ctx, const TechValueRecord& value)
{
    ctx.out << "value " << QString::number(value.index) << ' ' << valueSubTypeName(value.subType);
    // The space is written together with the text, so a value without text leaves no trailing
    // blank.
    if (!value.text.isEmpty())
        ctx.out << ' ' << escapedText(value.text);
    ctx.out << '\n';
}

void dumpAppObjects(DumpContext& ctx)
{
    const QList<AppObjectTableRecord>& tables = ctx.db.tables.appObjectTables;
    // Returning before the separator keeps a database without such tables from leaving an empty
    // block. There is one separator for the whole group, and each table then writes its own
    // heading with its row count.
    if (tables.isEmpty())
        return;
    ctx.separator();
    for (const AppObjectTableRecord& table : tables) {
        ctx.out << "AppObject " << escapedText(table.name) << " : " << QString::number(table.rowCount) << '\n';
        for (const AppObjectRowRecord& row : table.rows) {
            ctx.out << "  appObject " << QString::number(row.index);
            if (!row.text.isEmpty())
                ctx.out << ' ' << escapedText(row.text);
            ctx.out << '\n';
        }
        // The record may hold fewer rows than the table's own count. The comparison also guards
        // the unsigned subtraction, which would wrap if more rows were held than counted. With a
        // count of 10 and 8 rows held, the line says 2 more rows.
        if (quint64(table.rows.size()) < table.rowCount)
            ctx.out << "  ... (" << QString::number(table.rowCount - quint64(table.rows.size())) << " more rows)\n";
    }
}

void writeAppDef(DumpContext& ctx, const AppDefRecord& def)
{
    ctx.out << "appDef \"" << escapedText(def.name) << "\" type " << QString::number(def.type) << " dbType "
            << QString::number(def.dbType) << " dataType " << QString::number(def.dataType);
    // Domain 0 is treated as no domain and left out, as is the appObject word when the flag is not
    // set.
    if (def.domain != 0)
        ctx.out << " domain " << QString::number(def.domain);
    if (def.appObject)
        ctx.out << " appObject";
    ctx.out << '\n';
}

void writeConstraint(DumpContext& ctx, const TechConstraintRecord& constraint)
{
    ctx.out << "constraint " << QString::number(constraint.index);
    if (!constraint.name.isEmpty())
        ctx.out << " \"" << escapedText(constraint.name) << '"';
    // Both references use kNoRef for "none", so 0 is a real reference here and is printed, unlike
    // the feature id in writeFeature, where 0 means nothing to show.
    if (constraint.defRef != kNoRef)
        ctx.out << " def #" << refPlusOne(constraint.defRef);
    if (constraint.valueRef != kNoRef)
        ctx.out << " value #" << refPlusOne(constraint.valueRef);
    ctx.out << '\n';
}

void writeFeature(DumpContext& ctx, const TechFeatureRecord& feature)
{
    ctx.out << "feature " << QString::number(feature.index);
    if (feature.featureId != 0)
        ctx.out << " id " << QString::number(feature.featureId);
    if (!feature.name.isEmpty())
        ctx.out << " \"" << escapedText(feature.name) << '"';
    ctx.out << '\n';
}

void dumpFeaturePolicies(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    // A false result ends the function before the feature lookup is built, so an empty list costs
    // nothing more.
    if (!ctx.beginSection(QStringLiteral("FeaturePolicy"), t.techFeaturePolicies.size(), kNothing))
        return;
    // Made once for the whole loop. It refers to the feature list, and a policy's feature
    // reference is resolved through it instead of being printed as a bare number.
    const ReferencedName<TechFeatureRecord> features(t.techFeatures, "feature");
    for (const TechFeaturePolicyRecord& policy : t.techFeaturePolicies) {
        ctx.out << "featurePolicy " << QString::number(policy.index);
        if (policy.feature != kNoRef)
            ctx.out << " feature " << features.at(policy.feature);
        if (policy.operation != kNoRef)
            ctx.out << " op " << QString::number(policy.operation);
        ctx.out << '\n';
    }
}

void dumpViaSpecs(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    if (!ctx.beginSection(QStringLiteral("ViaSpec"), t.techViaSpecs.size(), kNothing))
        return;
    // A via spec names its layers by layer number, not by position in techLayers, so this index
    // turns a number into a position without searching the list for each spec.
    const FirstPositionIndex layersByNumber(t.techLayers, [](const TechNameRecord& l) { return quint32(l.number); });
    // Gives an empty text for an absent layer, the escaped name for a known one, and the number
    // itself when no layer has it, so a dangling reference stays visible.
    auto layer = [&](quint32 number) {
        if (number == kNoRef)
            return QString();
        const qsizetype at = layersByNumber.find(number);
        return at >= 0 ? escapedText(t.techLayers[at].name) : QString::number(number);
    };
    for (const TechViaSpecRecord& spec : t.techViaSpecs) {
        ctx.out << "viaSpec " << QString::number(spec.index);
        // One layer is enough to print the pair, and the slash stays so that the reader sees which
        // side is absent: no first layer and an unknown second layer 5 give "/5".
        if (spec.layer1 != kNoRef || spec.layer2 != kNoRef)
            ctx.out << ' ' << layer(spec.layer1) << '/' << layer(spec.layer2);
        // Already counted from 1.
        if (spec.valueRef != kNoRef)
            ctx.out << " value #" << QString::number(spec.valueRef);
        ctx.out << '\n';
    }
}

// The name lists not shown before the constraints, by ascending data type.
void dumpOtherNameLists(DumpContext& ctx)
{
    const auto& byType = ctx.db.tables.techNamesByType;
    // The keys are a copy, so sorting them leaves the table alone and makes the output order
    // independent of the container's.
    QList<quint32> types = byType.keys();
    std::sort(types.begin(), types.end());
    for (quint32 type : types) {
        const QList<TechNameRecord>& names = byType.value(type);
        // dumpTechSections has already passed the early types to ctx.techNameList, so they are
        // skipped here or they would be listed twice.
        if (names.isEmpty() || std::find(std::begin(kEarlyNameLists), std::end(kEarlyNameLists), type)
                != std::end(kEarlyNameLists))
            continue;
        ctx.separator();
        ctx.out << techDataTypeName(type) << " : " << QString::number(names.size()) << '\n';
        for (const TechNameRecord& name : names)
            ctx.out << "  " << QString::number(name.index) << " \"" << escapedText(name.name) << "\"\n";
    }
}

// The technologies this one references, by library name.
void dumpTechReferences(DumpContext& ctx)
{
    const QStringList& names = ctx.db.tables.techReferences;
    if (!ctx.beginSection(QStringLiteral("TechHeader"), names.size(), kNothing))
        return;
    for (const QString& name : names)
        ctx.out << "  references \"" << escapedText(name) << "\"\n";
}

} // namespace

void dumpTechSections(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    // Layers and purposes pass this choice for an empty list, together with a data type of 12 or
    // 13; the other recordSection calls pass kNothing and 0.
    constexpr auto tableLine = DumpContext::WhenEmpty::TableLine;
    recordSection(ctx, "Layer", t.techLayers, tableLine, 12, writeLayer);
    recordSection(ctx, "Purpose", t.techPurposes, tableLine, 13, writePurpose);
    recordSection(ctx, "GroupMem", t.groupMems, kNothing, 0,
        [](DumpContext& c, const GroupMemRecord& mem) { writeMemberLine(c.out, "groupMem", mem); });
    recordSection(ctx, "Value", t.techValues, kNothing, 0, writeValue);
    dumpAppObjects(ctx);
    recordSection(ctx, "AppDef", t.appDefs, kNothing, 0, writeAppDef);
    // The lists come out in the array's order (7, 9, 26, 28, 15), not sorted. dumpOtherNameLists
    // skips the same array, so removing a type here moves its list to the end of the dump instead
    // of losing it.
    for (quint32 type : kEarlyNameLists)
        ctx.techNameList(type);
    recordSection(ctx, "Constraint", t.techConstraints, kNothing, 0, writeConstraint);
    recordSection(ctx, "ConstraintGroupMem", t.techMemLinks, kNothing, 0,
        [](DumpContext& c, const TechMemLinkRecord& mem) { writeMemberLine(c.out, "constraintGroupMem", mem); });
    recordSection(ctx, "Feature", t.techFeatures, kNothing, 0, writeFeature);
    dumpFeaturePolicies(ctx);
    dumpViaSpecs(ctx);
    dumpTechReferences(ctx);
    dumpOtherNameLists(ctx);
}

void dumpUnlistedTables(DumpContext& ctx)
{
    const OaDatabasePrivate& db = ctx.db;
    for (const ObjTable& table : db.objectTables) {
        // The database kind matters: type 4 is skipped in a technology database, where a section
        // shows it, but listed in a design.
        if (shownBySection(db.databaseId, table.type))
            continue;
        ctx.separator();
        // The used row count is printed only when the table has a member table of contents;
        // otherwise "?" stands for it, so that an unknown count is not read as zero. Data and
        // member ids are in hexadecimal, counts in decimal.
        ctx.out << dataTypeNameForDb(db.databaseId, table.type) << " : dataID 0x" << QString::number(table.dataId, 16)
                << ", " << (table.hasMemberToc ? QString::number(table.usedRows) : QStringLiteral("?")) << " rows, "
                << QString::number(table.memberIds.size()) << " columns\n";
        // A table without columns ends with its heading line, so no bare "columns:" follows.
        if (table.memberIds.isEmpty())
            continue;
        ctx.out << "  columns:";
        for (quint64 member : table.memberIds)
            ctx.out << " 0x" << QString::number(member, 16);
        ctx.out << '\n';
    }
}

} // namespace oa
