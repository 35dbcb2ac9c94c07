// oarewrite: reads a design with the native reader and writes what the native
// writer carries (shapes, instances, connectivity, properties and the
// place-and-route boundary) to a new file, and says what it left out.

#include "oadatabase.h"
#include "oatypecodes.h"
#include "oawriteconvert.h"
#include "oawritedatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTextStream>

#include <new>

namespace {

// The cell of a view file inside a library tree (<cell>/<view>/layout.oa),
// else the file's own name.
QString cellNameOf(const QString& path)
{
    // For lib/nor2/layout/layout.oa the folder is lib/nor2/layout, and one step up gives "nor2".
    // For /layout.oa there is no step up, and for /view/layout.oa the step ends at the root, which
    // has no name; both give "layout".
    const QFileInfo info(path);
    QDir cellDir = info.absoluteDir();
    if (cellDir.cdUp() && !cellDir.dirName().isEmpty())
        return cellDir.dirName();
    return info.completeBaseName();
}

// Rows of the object tables `in` holds whose kind the file at `written` does
// not hold, by table name.
QMap<QString, quint32> tablesLeftOut(const oa::OaDatabase& in, const QString& written)
{
    QMap<QString, quint32> rows;
    oa::OaDatabase out;
    if (!out.load(written))
        return rows;
    // Tables are compared by type only, so a kind that OUT holds with fewer rows than IN does not
    // appear in the result.
    QSet<quint32> kept;
    for (const oa::ObjTable& t : out.objectTables())
        kept.insert(t.type);
    for (const oa::ObjTable& t : in.objectTables()) {
        // A table without used rows loses nothing and is passed over. The sum joins tables that
        // share a name into one entry.
        if (!kept.contains(t.type) && t.usedRows > 0)
            rows[oa::dataTypeNameForDb(in.databaseId(), t.type)] += t.usedRows;
    }
    return rows;
}

} // namespace

// Exit status: 0 when OUT is written, 1 when reading or writing fails, 2 for wrong usage, 3 when
// --strict finds losses. Every check of the arguments and of IN comes before the writer is called,
// so those failures leave OUT untouched.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("oarewrite"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads an OpenAccess design and writes its shapes, instances, connectivity, properties and "
                       "place-and-route boundary to a new design file. Prints what it wrote, then one line for "
                       "each kind of record or field it left out, with counts."));
    parser.addHelpOption();
    const QCommandLineOption cell(QStringList{QStringLiteral("cell")},
        QStringLiteral("Cell name of the written design (default: the cell directory of IN)."), QStringLiteral("name"));
    parser.addOption(cell);
    const QCommandLineOption strict(QStringList{QStringLiteral("strict")},
        QStringLiteral("Exit with status 3 when anything of IN is left out (OUT is written all the same)."));
    parser.addOption(strict);
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The design to read (layout.oa, sch.oa, ...)."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The design file to write."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList files = parser.positionalArguments();
    // An empty argument still counts as a positional one, so the number of arguments alone does
    // not prove that both paths were given.
    if (files.size() != 2 || files[0].isEmpty() || files[1].isEmpty()) {
        err << "oarewrite: give IN and OUT (see --help)\n";
        return 2;
    }
    const QString in = files[0];
    const QString outPath = files[1];

    // A mistyped OUT must not leave new folders behind.
    const QString outDir = QFileInfo(outPath).absolutePath();
    // Only the folder is checked here. What already stands at OUT itself is left to the writer,
    // whose error is printed further down.
    if (!QFileInfo(outDir).isDir()) {
        err << "oarewrite: " << outPath << ": the folder " << outDir << " does not exist\n";
        return 1;
    }
    oa::OaDatabase db;
    if (!db.load(in)) {
        err << "oarewrite: " << in << ": " << db.error() << '\n';
        return 1;
    }
    // The writer writes designs only: another kind of database (a library's
    // data.dm, a technology) would come out as a design of its properties.
    if (db.databaseId() != oa::DbType::Design) {
        err << "oarewrite: " << in << ": not a design database (DB type " << db.databaseId()
            << "); give a layout, schematic or symbol\n";
        return 1;
    }
    oa::WriteDesignRecords design;
    // The conversion reports failure by throwing, unlike load() and the save call, which return
    // false and keep the text in error().
    try {
        design = oa::toWriteDesign(db);
    } catch (const oa::OaError& e) {
        err << "oarewrite: " << in << ": " << e.message() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        err << "oarewrite: " << in << ": out of memory\n";
        return 1;
    }

    // Asks whether --cell was given, not whether its value is empty: --cell "" must reach the
    // check below and be refused instead of quietly becoming the folder's name.
    const QString cellName = parser.isSet(cell) ? parser.value(cell) : cellNameOf(in);
    if (cellName.isEmpty()) {
        err << "oarewrite: the cell name is empty; give one with --cell\n";
        return 2;
    }
    oa::OaWriteDatabase writer;
    if (!writer.saveLayoutDesignWithShapes(outPath, cellName, design.shapes, design.instances, design.connectivity)) {
        err << "oarewrite: " << outPath << ": " << writer.error() << '\n';
        return 1;
    }
    // These are the numbers of records handed to the writer, not numbers read back from OUT.
    const oa::WriteConnectivity& c = design.connectivity;
    out << "wrote " << design.shapes.size() << " shapes, " << design.instances.size() << " instances, "
        << c.nets.size() << " nets, " << c.terms.size() << " terminals, " << c.pins.size() << " pins, "
        << c.instTerms.size() << " instance terminals, " << c.props.size() << " properties and "
        << c.boundaries.size() << " boundaries of " << cellName << " to " << outPath << '\n';
    // The key is the description and the value is the count, so an entry reads like "left out 6
    // shapes of kinds ...".
    for (auto it = design.leftOut.cbegin(); it != design.leftOut.cend(); ++it)
        out << "left out " << it.value() << ' ' << it.key() << '\n';
    // OUT is loaded again to see which tables it holds, so this must follow the save. The map
    // sorts by table name, which fixes the order of the lines: Group, GroupDef, GroupMem, Marker.
    const QMap<QString, quint32> tables = tablesLeftOut(db, outPath);
    for (auto it = tables.cbegin(); it != tables.cend(); ++it)
        out << "left out " << it.value() << " rows of the " << it.key() << " table (the writer has no form for it)\n";
    // Runs last, so OUT and the full report exist even when the status is 3. The number counts
    // kinds, not rows: four tables left out and no other loss make 4, however many rows they held.
    if (parser.isSet(strict) && (!design.leftOut.isEmpty() || !tables.isEmpty())) {
        err << "oarewrite: " << in << ": " << (design.leftOut.size() + tables.size())
            << " kinds of records left out (--strict)\n";
        return 3;
    }
    return 0;
}
