// Dump sections of connectivity, groups, vector instance definitions and
// global members.

#include "oacellviewcontext.h"
#include "oadatabaseprivate.h"
#include "oadumpsections.h"

namespace oa {

namespace {

// Prints nets, guides, terminals, instance terminals, pins, groups and their definitions,
// connection definitions, vector instance definitions and global members. Three functions at the
// end fix the order of the sections. Guides and instance terminals need more than the tables, so
// their functions have the shapes or the design decoded before they read layer headers or
// instances. Instance terminals may also load the files of instance masters to find terminal
// names. The lookups are built from lists in the context right before the loops that use them.
constexpr auto kInDesign = DumpContext::WhenEmpty::TableLineInDesign;

// " <word> \"<name>\"" when the name is non-empty.
QString namePiece(const char* word, const QString& name)
{
    // The caller's word brings its own leading space, and an empty name gives an empty string, so
    // callers can append the result without a test: " net" and clk give a space, then net "clk".
    return name.isEmpty() ? QString() : QLatin1String(word) + QStringLiteral(" \"") + escapedText(name) + QLatin1Char('"');
}

void writeNet(DumpContext& ctx, const NetRecord& net)
{
    // The net holds a reference into the text table, not the name itself, hence the lookup through
    // tables.text.
    ctx.out << "net " << QString::number(net.index) << " name \"" << escapedText(ctx.db.tables.text(net.name)) << "\" "
            << netSubTypeName(net.subType) << " sigType " << sigTypeName(net.sigType)
            << flagsText({{net.inBlock, " inBlock"}, {net.inModule, " inModule"}, {net.isGlobal, " isGlobal"}})
            << '\n';
    if (net.firstTerm != kNoRef)
        ctx.out << "  firstTerm " << refPlusOne(net.firstTerm) << '\n';
}

// The layer of a guide's layer-header reference (a layer header's row
// counted from 0): the header with that row, else the one at that position,
// else the reference itself.
class GuideLayers {
public:
    // Indexes the headers by row once, so that each guide's two references need no search through
    // the list.
    explicit GuideLayers(const QList<LayerHeaderRecord>& headers)
        : m_headers(headers), m_byRow(headers, [](const LayerHeaderRecord& h) { return h.row; })
    {
    }
    QString at(quint32 ref) const
    {
        if (ref == kNoRef)
            return QString();
        qsizetype at = m_byRow.find(ref);
        // Reached when no header has that row. With headers of rows 4 and 7, reference 7 finds the
        // second by row, reference 1 finds the same one by position, and reference 9 finds none
        // and is printed as 9. The size is compared in 64 bits so that a large reference is not
        // cut down.
        if (at < 0 && ref < quint64(m_headers.size()))
            at = ref;
        return QString::number(at >= 0 ? m_headers[at].layer : ref);
    }

private:
    // A reference, not a copy: the list must outlive this object and keep its order, because the
    // index holds positions in it.
    const QList<LayerHeaderRecord>& m_headers;
    FirstPositionIndex m_byRow;
};

void dumpGuides(DumpContext& ctx)
{
    const QList<GuideRecord>& guides = ctx.db.tables.guides;
    // Leaves before the shapes are decoded, so a database without guides does not pay for that
    // step.
    if (guides.isEmpty()) {
        ctx.beginSection(QStringLiteral("Guide"), 0, kInDesign, 52);
        return;
    }
    ctx.decodeShapes(); // the layer headers
    // Must follow decodeShapes, since the index takes in the headers as they are at this moment.
    const GuideLayers layers(ctx.db.layerHeaders);
    ctx.beginSection(QStringLiteral("Guide"), guides.size(), kInDesign, 52);
    for (const GuideRecord& guide : guides) {
        ctx.out << "guide " << QString::number(guide.index) << " (" << QString::number(guide.beginPoint.x) << ','
                << QString::number(guide.beginPoint.y) << ") (" << QString::number(guide.endPoint.x) << ','
                << QString::number(guide.endPoint.y) << ')';
        // One set reference prints both places; the unset side stays empty, as in "layers 5/".
        if (guide.layerHeader1 != kNoRef || guide.layerHeader2 != kNoRef)
            ctx.out << " layers " << layers.at(guide.layerHeader1) << '/' << layers.at(guide.layerHeader2);
        ctx.out << namePiece(" net", ctx.netName(guide.net)) << '\n';
    }
}

void writeTerm(DumpContext& ctx, const TermRecord& term)
{
    ctx.out << "term " << QString::number(term.index) << " name \"" << escapedText(ctx.db.tables.text(term.name))
            << "\" "
            << termSubTypeName(term.subType) << ' ' << termTypeName(term.termType) << '\n';
}

// The terminal names of instances' masters by terminal row, each master's
// file loaded once per dump. An instance terminal's terminal is a row of its
// master's terminals, not of the design's own.
class MasterTerminals {
public:
    // The surroundings of the design file are worked out once here and serve the search for each
    // master.
    explicit MasterTerminals(const QString& designPath) : m_context(detectCellViewContext(designPath)) {}

    // The name of terminal `row` of the master, or empty when the master's
    // file is not found or does not read.
    QString name(const InstanceView& inst, quint32 row)
    {
        // Library, cell and view together name a master, so its instances share one entry.
        const QString key = inst.libName() + QLatin1Char('/') + inst.cellName() + QLatin1Char('/') + inst.viewName();
        auto it = m_byMaster.find(key);
        // A failed load is stored too, as an empty table, so a master that cannot be read is not
        // tried again for each of its terminals.
        if (it == m_byMaster.end())
            it = m_byMaster.insert(key, load(inst));
        // A row the master does not have gives an empty string, which the caller treats as no
        // name.
        return it->value(row);
    }

private:
    QHash<quint32, QString> load(const InstanceView& inst) const
    {
        QHash<quint32, QString> names;
        const QString file = findViewFile(m_context, inst.libName(), inst.cellName(), inst.viewName());
        OaDatabase master;
        if (file.isEmpty() || !master.load(file))
            return names;
        try {
            // Terminal numbers count from 1 and the references from 0, so terminal 1 is stored
            // under row 0.
            for (const TermRecord& term : master.terms())
                names.insert(term.index - 1, master.text(term.name));
        } catch (const std::exception&) {
            // Names collected before the exception are dropped as well, so a master gives either
            // its full set or nothing.
            names.clear(); // a damaged master names nothing
        }
        return names;
    }

    CellViewContext m_context;
    QHash<QString, QHash<quint32, QString>> m_byMaster;
};

// Each line joins three sources: the instance by row, the terminal by its own text or its
// master's, and the net by the context.
void dumpInstTerms(DumpContext& ctx)
{
    const QList<InstTermRecord>& instTerms = ctx.db.tables.instTerms;
    if (instTerms.isEmpty()) {
        ctx.beginSection(QStringLiteral("InstTerm"), 0, kInDesign, 20);
        return;
    }
    ctx.decodeDesign(); // the instances
    const InstanceList& instances = ctx.db.instances;
    // Maps an instance's row to its position in the list, because the two need not be equal.
    const FirstPositionIndex instancesByRow(instances, [](const InstanceView& i) { return quint32(i.row()); });
    // Lives for the whole loop so that its table of loaded masters is kept from one instance
    // terminal to the next.
    MasterTerminals masters(ctx.db.path);
    ctx.beginSection(QStringLiteral("InstTerm"), instTerms.size(), kInDesign, 20);
    for (const InstTermRecord& it : instTerms) {
        const qsizetype at = it.inst == kNoRef ? -1 : instancesByRow.find(it.inst);
        QString inst;
        // An instance that is not found or has no name gets one made from its row: row 12 becomes
        // I__12. An unset reference leaves the name empty, and the piece is dropped.
        if (it.inst != kNoRef)
            inst = at >= 0 && !instances[at].name().isEmpty() ? instances[at].name() : QStringLiteral("I__%1").arg(it.inst);
        QString term = ctx.db.tables.text(it.termName);
        // The name stored with the record comes first. A master's file is opened only when that
        // name is empty, the instance was found and the terminal reference is set.
        if (term.isEmpty() && at >= 0 && it.term != kNoRef)
            term = masters.name(instances[at], it.term);
        ctx.out << "instTerm " << QString::number(it.index) << namePiece(" inst", inst);
        if (!term.isEmpty())
            ctx.out << namePiece(" term", term);
        else if (it.term != kNoRef)
            ctx.out << " term #" << refPlusOne(it.term); // the master's row; its name is not at hand
        ctx.out << namePiece(" net", ctx.netName(it.net)) << ' ' << instTermSubTypeName(it.subType)
                << flagsText({{it.implicit, " implicit"}, {it.inBlock, " inBlock"}, {it.inModule, " inModule"}})
                << '\n';
    }
}

void writePin(DumpContext& ctx, const PinRecord& pin)
{
    ctx.out << "pin " << QString::number(pin.index);
    if (!pin.name.isEmpty())
        ctx.out << " \"" << escapedText(pin.name) << '"';
    if (pin.term != kNoRef) {
        // The number is written even when a name follows, so the pin can be matched to its line in
        // the Term section.
        ctx.out << " term " << refPlusOne(pin.term);
        // A name made up from the number would only repeat it.
        const QString term = ctx.termName(pin.term);
        if (!term.isEmpty() && !term.startsWith(QLatin1String("term ")))
            ctx.out << " \"" << escapedText(term) << '"';
    }
    ctx.out << '\n';
}

// The kind of a group's definition as the Group line shows it: the kind's
// name, else the kind as a number; empty when the reference finds none.
QString groupKindText(const QList<GroupDefRecord>& defs, const FirstPositionIndex& defsByIndex, quint32 ref)
{
    // Has to come before the addition below, which would turn the unset value into 0.
    if (ref == kNoRef)
        return QString();
    // References count from 0 and definitions from 1, so reference 4 looks for definition 5. If no
    // definition has that number, the one at position 4 is taken.
    qsizetype at = defsByIndex.find(ref + 1);
    if (at < 0 && ref < quint64(defs.size()))
        at = ref;
    if (at < 0)
        return QString();
    const QString name = groupDefKindName(defs[at].kind);
    return name.isEmpty() ? QString::number(defs[at].kind) : name;
}

void dumpGroups(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    // Groups ask for TableLine when empty, not the design-only form that the connectivity tables
    // use.
    if (!ctx.beginSection(QStringLiteral("Group"), t.groups.size(), DumpContext::WhenEmpty::TableLine, 1))
        return;
    const FirstPositionIndex defsByIndex(t.groupDefs, [](const GroupDefRecord& d) { return d.index; });
    for (const GroupRecord& group : t.groups) {
        ctx.out << "group " << escapedText(group.name);
        const QString kind = groupKindText(t.groupDefs, defsByIndex, group.groupDef);
        // The kind follows the name without a space, as in g1(kind), and the brackets go away when
        // the definition is not found.
        if (!kind.isEmpty())
            ctx.out << '(' << kind << ')';
        ctx.out << '\n';
        if (group.firstMem != kNoRef)
            ctx.out << "  firstMem " << refPlusOne(group.firstMem) << '\n';
    }
}

void writeGroupDef(DumpContext& ctx, const GroupDefRecord& def)
{
    ctx.out << "groupDef " << QString::number(def.index);
    if (!def.name.isEmpty())
        ctx.out << " \"" << escapedText(def.name) << '"';
    // A kind without a name is left out here, whereas the Group line shows it as a number.
    const QString kind = groupDefKindName(def.kind);
    if (!kind.isEmpty())
        ctx.out << " (" << kind << ')';
    ctx.out << '\n';
}

void writeConnectDef(DumpContext& ctx, const ConnectDefRecord& def)
{
    ctx.out << "connectDef " << QString::number(def.index) << namePiece(" lookup", def.lookupName)
            << namePiece(" default", def.defaultName);
    if (def.net != kNoRef) {
        // The reference counts rows from 0; the net's own number is one more.
        const QString net = ctx.netName(quint32(quint64(def.net) + 1));
        // A name that starts with N__ is treated like a missing one, and the line gives the
        // object's number in its place.
        if (!net.isEmpty() && !net.startsWith(QLatin1String("N__")))
            ctx.out << " net \"" << escapedText(net) << '"';
        else
            ctx.out << " object #" << refPlusOne(def.net);
    }
    ctx.out << '\n';
}

// Stands in for an unset end of a vector range, so a start of 3 without an end reads [3:?].
QString boundText(quint32 bound)
{
    return bound == kNoRef ? QStringLiteral("?") : QString::number(bound);
}

void writeVectorInstDef(DumpContext& ctx, const VectorInstDefRecord& def)
{
    ctx.out << "vectorInstDef " << QString::number(def.index);
    if (!def.name.isEmpty())
        ctx.out << " \"" << escapedText(def.name) << '"';
    // Brackets appear as soon as one end is set; with both unset the definition has no range text.
    if (def.rangeStart != kNoRef || def.rangeEnd != kNoRef)
        ctx.out << " [" << boundText(def.rangeStart) << ':' << boundText(def.rangeEnd) << ']';
    ctx.out << '\n';
}

// The three references are tested one by one, so a partly filled record still shows what it has.
// The type stays a number.
void writeGlobalMem(DumpContext& ctx, const GlobalMemRecord& mem)
{
    ctx.out << "globalMem " << QString::number(mem.index);
    if (mem.global != kNoRef)
        ctx.out << " global #" << refPlusOne(mem.global);
    if (mem.object != kNoRef)
        ctx.out << " object #" << refPlusOne(mem.object);
    if (mem.objectType != kNoRef)
        ctx.out << " type " << QString::number(mem.objectType);
    ctx.out << '\n';
}

} // namespace

// The calls run in output order. Guides sit between nets and terminals, so their decoding happens
// in the middle of the dump.
void dumpConnectivitySections(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    recordSection(ctx, "Net", t.nets, kInDesign, 12, writeNet);
    dumpGuides(ctx);
    recordSection(ctx, "Term", t.terms, kInDesign, 14, writeTerm);
    dumpInstTerms(ctx);
    recordSection(ctx, "Pin", t.pins, kInDesign, 28, writePin);
}

void dumpGroupSections(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    dumpGroups(ctx);
    // The only section here whose number depends on the kind of database, so the choice is made at
    // the call.
    recordSection(ctx, "GroupDef", t.groupDefs, DumpContext::WhenEmpty::TableLine,
        ctx.db.databaseId == DbType::Tech ? 27 : 77, writeGroupDef);
    recordSection(ctx, "ConnectDef", t.connectDefs, kInDesign, 21, writeConnectDef);
}

void dumpVectorAndGlobalSections(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    recordSection(ctx, "VectorInstDef", t.vectorInstDefs, kInDesign, 19, writeVectorInstDef);
    recordSection(ctx, "GlobalMem", t.globalMems, kInDesign, 71, writeGlobalMem);
}

} // namespace oa
