// oadump: prints the text dump of one OpenAccess database file.

#include "oadatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <optional>

namespace {

// The names --section accepts, in the order the help text and the error message list them. A kind
// that is not in this array cannot be asked for by name.
constexpr oa::TableKind kSectionKinds[] = {oa::TableKind::Header, oa::TableKind::Toc,
    oa::TableKind::ObjectTableMap, oa::TableKind::ObjectTableBlocks, oa::TableKind::Strings,
    oa::TableKind::LppHeader, oa::TableKind::LayerHeader, oa::TableKind::Prop, oa::TableKind::Module,
    oa::TableKind::Block, oa::TableKind::Occurrence, oa::TableKind::Net, oa::TableKind::Term,
    oa::TableKind::InstTerm, oa::TableKind::Inst, oa::TableKind::Shape, oa::TableKind::TechLayer,
    oa::TableKind::TechPurpose, oa::TableKind::UndecodedTables, oa::TableKind::Boundary};

// The whole name must match, in upper or lower case: "header" finds Header, but "Nets" does not
// find Net. An unknown name gives an empty optional, which main() turns into a usage error.
std::optional<oa::TableKind> sectionKind(const QString& name)
{
    for (oa::TableKind kind : kSectionKinds)
        if (oa::tableKindName(kind).compare(name, Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

QString sectionNames()
{
    QStringList names;
    for (oa::TableKind kind : kSectionKinds)
        names << oa::tableKindName(kind);
    return names.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("oadump"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints the text dump of an OpenAccess database file."));
    parser.addHelpOption();
    const QCommandLineOption toc(QStringLiteral("toc"), QStringLiteral("List the table of contents."));
    const QCommandLineOption tables(QStringLiteral("tables"), QStringLiteral("List the object tables and their sections."));
    const QCommandLineOption strings(QStringLiteral("strings"), QStringLiteral("List the string table."));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("The same as --toc --tables --strings."));
    const QCommandLineOption sortStrings(QStringLiteral("sort-strings"), QStringLiteral("Sort the string table by text."));
    const QCommandLineOption section(QStringLiteral("section"),
        QStringLiteral("Print one section (the file lines and header block come first): %1.").arg(sectionNames()),
        QStringLiteral("kind"));
    parser.addOptions({toc, tables, strings, all, sortStrings, section});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The database file (layout.oa, tech.db, data.dm, ...)."));
    // process() ends the program itself for --help and for options it does not know, so the code
    // below sees only well-formed options.
    parser.process(app);

    QTextStream err(stderr);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        err << "oadump: give exactly one database file (see --help)\n";
        return 2;
    }
    // Stays empty without --section, and that later selects the full dump. The name is checked
    // before the file is opened, so a wrong name gives status 2 even when the file is broken too.
    std::optional<oa::TableKind> kind;
    if (parser.isSet(section)) {
        kind = sectionKind(parser.value(section));
        if (!kind) {
            err << "oadump: unknown section \"" << parser.value(section) << "\" (one of " << sectionNames() << ")\n";
            return 2;
        }
    }
    const QString path = files.first();

    oa::OaDatabase db;
    // Status 1 means the file could not be read; status 2 is kept for wrong usage.
    if (!db.load(path)) {
        err << "oadump: " << path << ": " << db.error() << '\n';
        return 1;
    }
    oa::DumpOptions options;
    // --all switches on the three listings and nothing else: strings keep their order unless
    // --sort-strings is given as well.
    options.includeToc = parser.isSet(toc) || parser.isSet(all);
    options.includeTables = parser.isSet(tables) || parser.isSet(all);
    options.includeStrings = parser.isSet(strings) || parser.isSet(all);
    options.sortStrings = parser.isSet(sortStrings);
    // Only whether they are set matters.
    options.listInstanceColumns = qEnvironmentVariableIsSet("OADUMP_DEBUG_INSTTOC");
    // A variable set to an empty text, or to 0, counts as set.
    options.listInstanceRows = qEnvironmentVariableIsSet("OADUMP_DEBUG_INSTROWS");

    // The dump contains its own failures (they become error lines), so the
    // text is always printed whole.
    QTextStream out(stdout);
    out << (kind ? db.dumpSection(*kind, options) : db.dumpText(options));
    return 0;
}
