// The table group of every database of the real corpus: it decodes, and what
// the files make checkable holds. Prints a summary.

#include "connectivitycompare.h"
#include "corpusfiles.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "shareddata.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace oatest;
using oa::kNoRef;

namespace {

// Sub-type of terminals that may lack a pin of their own in the check on schematics and symbols.
constexpr quint8 kBusBit = 2;
constexpr quint32 kTechLayerTable = 12;

// What is wrong with one decoded database, one text per problem.
QStringList problemsOf(const oa::OaDatabase& db, const QFileInfo& file, const QString& kind)
{
    // Index the nets and terminals first, then check each reference against those indexes.
    // Problems are gathered rather than returned at the first one, so a single run shows
    // everything wrong with a database; an empty list means it passed.
    QStringList problems;
    // Read straight from the decoded state, so the caller has to decode both the property and the
    // net tables beforehand.
    const oa::TableLists& t = db.state().tables;
    // Holds each net's index, which counts from 1. Instance terminals refer to nets by this same
    // number, but global members by one less.
    QSet<quint32> netIds;
    for (const oa::NetRecord& n : t.nets)
        netIds.insert(n.index);
    // Keyed by index - 1 because pins and nets refer to terminals by row counted from 0: the
    // terminal with index 3 is found under 2. The pointers point into t.terms, which must stay
    // unchanged while the hash is in use.
    QHash<quint32, const oa::TermRecord*> termRows;
    for (const oa::TermRecord& term : t.terms)
        termRows.insert(term.index - 1, &term);
    // Names a pin never bears unless its terminal does: the design's
    // property names, its view's and its cell's.
    QSet<QString> otherNames{file.dir().dirName(), QFileInfo(file.dir().path()).dir().dirName()};
    for (const oa::PropRecord& p : t.props)
        otherNames.insert(t.text(p.name));
    QSet<quint32> pinnedTerms;
    for (const oa::PinRecord& pin : t.pins) {
        pinnedTerms.insert(pin.term);
        // Null both for a pin without a terminal (kNoRef) and for a reference to a row that isn't
        // listed; only the second is a problem, hence the extra test on pin.term.
        const oa::TermRecord* term = termRows.value(pin.term);
        if (pin.term != kNoRef && !term)
            problems << QStringLiteral("pin %1 names no terminal").arg(pin.index);
        // A clash with one of the other names is accepted when the pin's own terminal bears that
        // name too. This catches a pin name key that was read wrongly and landed on some other
        // object's string.
        if (otherNames.contains(pin.name) && (!term || t.text(term->name) != pin.name))
            problems << QStringLiteral("pin %1 named \"%2\", like another object").arg(pin.index).arg(pin.name);
    }
    for (const oa::NetRecord& n : t.nets)
        if (n.firstTerm != kNoRef && !termRows.contains(n.firstTerm))
            problems << QStringLiteral("net %1 names no terminal").arg(n.index);
    for (const oa::InstTermRecord& it : t.instTerms)
        if (it.net != kNoRef && !netIds.contains(it.net))
            problems << QStringLiteral("instance terminal %1 names no net").arg(it.index);
    // The member's object counts from 0 and netIds from 1: object 4 is the net with index 5. The
    // kNoRef test comes first because adding 1 to it would wrap round to 0.
    for (const oa::GlobalMemRecord& g : t.globalMems)
        if (g.object != kNoRef && !netIds.contains(g.object + 1))
            problems << QStringLiteral("global member %1 names no net").arg(g.index);
    // The name lookup gives an empty text for a sub-type it doesn't know, which is how an unknown
    // type shows here and for the parameters below.
    for (const oa::PropRecord& p : t.props)
        if (oa::propSubTypeName(p.subType).isEmpty())
            problems << QStringLiteral("property %1 of unknown type %2").arg(t.text(p.name)).arg(p.subType);
    for (const oa::ParamRecord& p : t.params)
        if (oa::paramSubTypeName(p.subType).isEmpty())
            problems << QStringLiteral("parameter %1 of unknown type %2").arg(t.text(p.name)).arg(p.subType);

    if (kind == QLatin1String("schematic") || kind == QLatin1String("symbol")) {
        // Bus bits share their bus's pin.
        for (const oa::TermRecord& term : t.terms) {
            // The decoder makes up such names for unnamed terminals from their index, for example
            // T__3 for the third, so the prefix stands for a missing name.
            if (t.text(term.name).startsWith(QLatin1String("T__")))
                problems << QStringLiteral("terminal %1 has no name").arg(term.index);
            if (term.subType != kBusBit && !pinnedTerms.contains(term.index - 1))
                problems << QStringLiteral("terminal %1 (%2) has no pin").arg(term.index).arg(t.text(term.name));
        }
    }
    if (kind == QLatin1String("tech")) {
        // A technology database may lack a layer table altogether; only one that has the table
        // must yield layers.
        const bool hasLayerTable = std::any_of(db.objectTables().cbegin(), db.objectTables().cend(),
            [](const oa::ObjTable& table) { return table.type == kTechLayerTable; });
        if (hasLayerTable && t.techLayers.isEmpty())
            problems << QStringLiteral("layer table without layers");
        for (const QList<oa::TechNameRecord>* list : {&t.techLayers, &t.techPurposes}) {
            // Started afresh for each list: a layer and a purpose may share a number, but two
            // layers or two purposes may not.
            QSet<qint32> numbers;
            for (const oa::TechNameRecord& r : *list) {
                if (numbers.contains(r.number))
                    problems << QStringLiteral("number %1 twice (%2)").arg(r.number).arg(r.name);
                numbers.insert(r.number);
            }
        }
        // Starts at 0 so that a lookup that succeeds without giving a usable value is reported as
        // well.
        unsigned int dbu = 0;
        unsigned char unit = 0;
        if (!db.techDbuForViewType(QStringLiteral("maskLayout"), &dbu, &unit) || dbu == 0)
            problems << QStringLiteral("no maskLayout units");
    }
    return problems;
}

TEST(TableCorpus, EveryDatabaseDecodesItsTables)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QList<CorpusFile> files = corpusDatabases(corpus);
    // Keeps the test from passing on an empty or partly copied corpus, where there would be little
    // to check.
    ASSERT_GT(files.size(), 800) << "corpus looks incomplete";

    QMap<QString, qint64> totals;
    int withoutTerminals = 0;
    QStringList unexpected;
    for (const CorpusFile& f : files) {
        oa::OaDatabase db;
        if (!db.load(f.path))
            continue; // the container test answers for files that do not load
        try {
            // Both kinds are asked for because decoding the other tables alone leaves nets and
            // instance terminals for later, and problemsOf reads the lists as they stand.
            db.decode(oa::TableKinds(oa::TableKind::Prop) | oa::TableKind::Net);
        } catch (const oa::OaError& e) {
            // One database that fails to decode is noted and the run goes on, so the final message
            // covers the whole corpus.
            unexpected << f.path + QStringLiteral(": ") + e.message();
            continue;
        }
        // Only a database with parsed strings and a data table map is expected to have its table
        // group decoded; others may lack it without being reported.
        if (db.stringsParsed() && db.hasDataTableMap() && !db.isDecoded(oa::TableKind::Prop))
            unexpected << f.path + QStringLiteral(": table group not decoded");
        for (const QString& problem : problemsOf(db, QFileInfo(f.path), f.kind))
            unexpected << f.path + QStringLiteral(": ") + problem;
        const oa::TableLists& t = db.state().tables;
        totals[QStringLiteral("props")] += t.props.size();
        totals[QStringLiteral("params")] += t.params.size();
        totals[QStringLiteral("nets")] += t.nets.size();
        totals[QStringLiteral("terms")] += t.terms.size();
        totals[QStringLiteral("instTerms")] += t.instTerms.size();
        totals[QStringLiteral("pins")] += t.pins.size();
        totals[QStringLiteral("groups")] += t.groups.size();
        totals[QStringLiteral("boundaries")] += t.boundaries.size();
        totals[QStringLiteral("techLayers")] += t.techLayers.size();
        totals[QStringLiteral("stdViaDefs")] += t.techStdViaDefs.size();
        totals[QStringLiteral("constraints")] += t.techConstraints.size();
        totals[QStringLiteral("appDefs")] += t.appDefs.size();
        // Counted for the summary only, since a testbench has no terminals of its own.
        if ((f.kind == QLatin1String("schematic") || f.kind == QLatin1String("symbol")) && t.terms.isEmpty())
            ++withoutTerminals;
    }
    std::cout << "table corpus:";
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        std::cout << ' ' << it.key().toStdString() << '=' << it.value();
    std::cout << "; schematics and symbols without terminals (testbenches): " << withoutTerminals << "\n";
    // At most 40 problems are printed, to keep the message readable when one error affects many
    // files.
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// The nets and instance terminals that a decode of the other tables leaves
// for later are, once asked for, those of one decode of every table, in
// every corpus database; a text read before them stays where it was.
TEST(TableCorpus, ConnectivityDecodedLaterIsThatOfOneDecode)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QList<CorpusFile> files = corpusDatabases(corpus);
    ASSERT_GT(files.size(), 800) << "corpus looks incomplete";
    QStringList unexpected;
    qint64 databases = 0, nets = 0, instTerms = 0;
    for (const CorpusFile& f : files) {
        // Two separate objects for the same file, so that nothing decoded in one can influence the
        // other.
        oa::OaDatabase once, later;
        if (!once.load(f.path) || !later.load(f.path))
            continue; // the container test answers for files that do not load
        try {
            // Only the reference copy is decoded here. The other is handed over just loaded,
            // because the order of its decodes is what the comparison is about.
            once.decode(oa::TableKinds(oa::TableKind::Prop) | oa::TableKind::Net);
            for (const QString& difference : connectivityDecodedLaterDifferences(once, later))
                unexpected << f.path + QStringLiteral(": ") + difference;
        } catch (const oa::OaError& e) {
            unexpected << f.path + QStringLiteral(": ") + e.message();
            continue;
        }
        ++databases;
        nets += once.nets().size();
        instTerms += once.instTerms().size();
    }
    std::cout << "connectivity decoded later: " << databases << " databases, " << nets << " nets, " << instTerms
              << " instance terminals\n";
    // Without this the comparison could pass on empty lists alone.
    EXPECT_GT(instTerms, 0);
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// Layouts and the technology of their own library (lib/cell/view/layout.oa
// beside lib/tech.db): their shapes' layers are the technology's, nearly all
// (the rest are the editor's own layers above 200), and their standard vias'
// definitions are found in it.
TEST(TableCorpus, LayoutsAgreeWithTheirTechnology)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    qint64 shapes = 0;
    qint64 known = 0;
    int layouts = 0;
    QStringList unexpected;
    for (const CorpusFile& f : corpusDatabases(corpus)) {
        if (f.kind != QLatin1String("layout"))
            continue;
        // From lib/cell/view/layout.oa the file's directory is lib/cell/view, and two steps up
        // lead to lib, where tech.db is looked for.
        QDir library = QFileInfo(f.path).dir();
        library.cd(QStringLiteral("../.."));
        oa::OaDatabase tech;
        // The order matters: existence is tested before loading, and the layers are read only
        // after a successful load. Layouts without a usable technology are passed over and not
        // counted.
        if (!QFileInfo::exists(library.filePath(QStringLiteral("tech.db")))
            || !tech.load(library.filePath(QStringLiteral("tech.db"))) || tech.techLayers().isEmpty())
            continue;
        QSet<qint32> numbers;
        for (const oa::TechNameRecord& layer : tech.techLayers())
            numbers.insert(layer.number);
        oa::OaDatabase db;
        // By contrast with the tests above, a layout that doesn't load ends this test at once.
        ASSERT_TRUE(db.load(f.path)) << f.path.toStdString();
        ++layouts;
        for (const oa::ShapeView shape : db.shapes()) {
            ++shapes;
            // Adds 1 for a shape on one of the technology's layers and 0 otherwise. The cast
            // brings the shape's layer to the signed type of the numbers in the set.
            known += numbers.contains(qint32(shape.layer()));
        }
        // Vias without a definition name have nothing to look up and are skipped.
        for (const oa::ViaRecord& via : db.vias())
            if (!via.viaDefName.isEmpty() && !tech.findStdViaDef(via.viaDefName))
                unexpected << f.path + QStringLiteral(": via definition ") + via.viaDefName + QStringLiteral(" not found");
    }
    std::cout << "layouts with their library's technology: " << layouts << ", shapes " << shapes << ", on known layers "
              << known << "\n";
    // Has to hold before the share below means anything: with no layouts, both counts would be 0
    // and the comparison would pass.
    ASSERT_GT(layouts, 20);
    // The share is taken over the shapes of all layouts together: of 1000 shapes, at most 10 may
    // lie on layers the technology doesn't list.
    EXPECT_GE(double(known), 0.99 * double(shapes));
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('\n')).toStdString();
}

} // namespace
