// oadump: prints the text dump of one OpenAccess database file.

#include "oadatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <new>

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
    const QCommandLineOption sortStrings(QStringLiteral("sort-strings"), QStringLiteral("Sort the string table by text."));
    parser.addOptions({toc, tables, strings, sortStrings});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The database file (layout.oa, tech.db, data.dm, ...)."));
    parser.process(app);

    QTextStream err(stderr);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        err << "oadump: give exactly one database file (see --help)\n";
        return 2;
    }
    const QString path = files.first();

    oa::OaDatabase db;
    if (!db.load(path)) {
        err << "oadump: " << path << ": " << db.error() << '\n';
        return 1;
    }
    oa::DumpOptions options;
    options.includeToc = parser.isSet(toc);
    options.includeTables = parser.isSet(tables);
    options.includeStrings = parser.isSet(strings);
    options.sortStrings = parser.isSet(sortStrings);

    QTextStream out(stdout);
    try {
        db.dump(out, options);
    } catch (const oa::OaError& e) {
        out.flush();
        err << "oadump: " << path << ": " << e.message() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        out.flush();
        err << "oadump: " << path << ": out of memory\n";
        return 1;
    }
    return 0;
}
