// Every database of the real corpus loads: header, TOC, metadata, strings and
// typed object tables; pcell queries answer; the full dump completes. Prints a
// summary.

#include "corpusfiles.h"
#include "oacellviewcontext.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "shareddata.h"

#include <QDir>
#include <QFileInfo>

#include <QMap>

#include <gtest/gtest.h>

#include <iostream>

using namespace oatest;

namespace {

// Tells a file that has no string table from one whose table failed to parse; problemOf holds the
// two to opposite rules.
bool hasStringTable(const oa::OaDatabase& db)
{
    for (quint64 id : {oa::DataId::StringTbl, oa::DataId::PreDM5StringTbl}) {
        const oa::TocEntry* e = db.state().find(id);
        // An empty entry counts as no table, and the search goes on to the other id, so a filled
        // table under either id is enough.
        if (e && !e->empty)
            return true;
    }
    return false;
}

// Why a loaded database does not meet the bar, or an empty text.
QString problemOf(const oa::OaDatabase& db)
{
    // The checks run in turn and the first that fails gives the text, so a file with several
    // problems is counted under one message only.
    if (hasStringTable(db) && !db.stringsParsed())
        return QStringLiteral("strings not parsed: ") + db.stringTableError();
    if (!hasStringTable(db) && !db.stringTableError().isEmpty())
        return QStringLiteral("string table error without a string table: ") + db.stringTableError();
    bool anyDataTable = false;
    // Bits 8 to 15 of the id mark a data table here: 0x0105 counts, 0x0005 does not. Empty entries
    // and those held in the header body need no map, so they are left out.
    for (const oa::TocEntry& e : db.toc())
        anyDataTable = anyDataTable || (!e.empty && !e.inHeaderBody && (e.dataId & 0xFF00));
    if (anyDataTable && !db.hasDataTableMap())
        return QStringLiteral("object tables without a data-table map");
    for (const oa::ObjTable& t : db.objectTables()) {
        if (!t.hasMemberToc)
            return QStringLiteral("object table without member TOC");
        if (oa::dataTypeNameForDb(db.databaseId(), t.type).startsWith(QLatin1String("type#")))
            return QStringLiteral("object table of unnamed type");
    }
    // Application objects (bit 63) are typed by their own definitions, not the map.
    for (const oa::TocEntry& e : db.toc())
        if (!e.empty && !e.inHeaderBody && (e.dataId & 0xFF00) && !(e.dataId >> 63)
            && !db.objectTableTypes().contains(e.dataId))
            return QStringLiteral("data table missing from the map");
    return QString();
}

TEST(Corpus, EveryDatabaseLoads)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QList<CorpusFile> files = corpusDatabases(corpus);
    // A partly fetched corpus would otherwise pass on the few files it has; the assertion ends the
    // test before anything is loaded.
    ASSERT_GT(files.size(), 800) << "corpus looks incomplete";

    QMap<QString, int> byKind;
    QMap<QString, int> failures; // message -> count
    qint64 bytes = 0;
    int pcells = 0;
    QStringList unexpected;
    for (const CorpusFile& f : files) {
        ++byKind[f.kind];
        bytes += f.size;
        oa::OaDatabase db;
        const bool loaded = db.load(f.path);
        // These files must fail to load, and with one exact message; both a successful load and
        // any other error are unexpected.
        const bool interruptedSave = f.path.endsWith(QLatin1String(".tmp.a"));
        const QString problem = loaded ? problemOf(db) : db.error();
        // This tally feeds the printed summary and includes the refusals of interrupted saves.
        // Only entries in `unexpected` fail the test.
        if (!problem.isEmpty())
            ++failures[problem];
        if (interruptedSave) {
            if (loaded || db.error() != QLatin1String("empty table of contents (interrupted or incomplete save)"))
                unexpected << f.path + QStringLiteral(": interrupted save not refused: ") + db.error();
            continue;
        }
        if (!problem.isEmpty())
            unexpected << f.path + QStringLiteral(": ") + problem;
        if (!db.pcellEvaluatorName().isEmpty() || !db.pcellPythonClass().isEmpty())
            ++pcells;
    }

    std::cout << "corpus: " << files.size() << " databases, " << bytes / 1024 << " KiB;";
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
        std::cout << ' ' << it.key().toStdString() << '=' << it.value();
    std::cout << "; pcells " << pcells << "\n";
    for (auto it = failures.cbegin(); it != failures.cend(); ++it)
        std::cout << "  " << it.value() << " x " << it.key().toStdString() << "\n";
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('\n')).toStdString();
}

// What is wrong with a full dump, or an empty text.
QString dumpProblemOf(const QString& text)
{
    if (!text.endsWith(QLatin1String("\n\n")))
        return QStringLiteral("dump does not end with an empty line");
    // The leading line break ties the match to the start of a line, so the same words inside a
    // stored string do not count. The text cut out skips that break and stops before the next one:
    // in "a\nERROR  : x\n\n" the match is at 1, the next break at 12, and 12 - 1 - 1 = 10
    // characters remain.
    const qsizetype error = text.indexOf(QLatin1String("\nERROR  : "));
    if (error >= 0)
        return QStringLiteral("error line: ") + text.mid(error + 1, text.indexOf(QLatin1Char('\n'), error + 1) - error - 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character beyond U+FFFF takes two QChars. Both halves are stepped over together; a
        // half without its partner falls through to the check below and is reported.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // Line ends end lines; tabs stay in stored SKILL source.
        if (c != QLatin1Char('\n') && c != QLatin1Char('\t') && (c.isSurrogate() || c.category() == QChar::Other_Control))
            return QStringLiteral("raw control character or undecodable byte U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return QString();
}

// Whether a DM file has a property section: it loads and holds a top-level
// property.
bool hasDmSection(const QString& path)
{
    // A missing or unloadable file gives false, so the dump is then expected to show no section
    // for it.
    oa::OaDatabase dm;
    if (!QFileInfo::exists(path) || !dm.load(path))
        return false;
    // A property without an owner type is top-level. A file holding only properties attached to
    // other objects gives false.
    for (const oa::PropRecord& prop : dm.props())
        if (prop.ownerType == oa::kNoRef)
            return true;
    return false;
}

TEST(Corpus, EveryDatabaseDumps)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    oa::DumpOptions options;
    options.includeToc = true;
    options.includeTables = true;
    options.includeStrings = true;
    int dumped = 0, inLibraries = 0, dmSections = 0;
    qint64 textBytes = 0;
    QStringList unexpected;
    for (const CorpusFile& f : corpusDatabases(corpus)) {
        oa::OaDatabase db;
        // Load failures are left to EveryDatabaseLoads, which reports them; here they only lower
        // the dumped count.
        if (!db.load(f.path))
            continue;
        const QString text = db.dumpText(options);
        ++dumped;
        textBytes += text.size();
        // Later checks overwrite this text, so a file is listed once, with the last problem found.
        QString problem = dumpProblemOf(text);
        // A design inside a library tree lists the files of its view.
        const bool inLibrary = db.databaseId() == oa::DbType::Design && oa::detectCellViewContext(f.path).valid;
        if (inLibrary) {
            ++inLibraries;
            if (!text.contains(QLatin1String("\nmanaged files:\n")))
                problem = QStringLiteral("no managed files block");
            // And the DM property sections of the files that have properties.
            const oa::CellViewContext context = oa::detectCellViewContext(f.path);
            // Each heading is paired with the file it draws on: the view folder's own data.dm, the
            // one in the cell folder above it, and the one at the library's root.
            const std::pair<const char*, QString> dmFiles[] = {
                {"\nview properties:\n", QDir(context.viewPath).filePath(QStringLiteral("data.dm"))},
                {"\ncell properties:\n", QDir(context.viewPath).filePath(QStringLiteral("../data.dm"))},
                {"\nlibrary properties:\n", QDir(context.libraryPath).filePath(QStringLiteral("data.dm"))}};
            for (const auto& [heading, path] : dmFiles) {
                const bool shown = text.contains(QLatin1String(heading));
                dmSections += shown;
                // The comparison works both ways: a section without properties behind it is as
                // wrong as properties without their section.
                if (shown != hasDmSection(path))
                    problem = QStringLiteral("DM section%1 %2").arg(shown ? "" : " not").arg(QLatin1String(heading).trimmed());
            }
        }
        if (!problem.isEmpty())
            unexpected << f.path + QStringLiteral(": ") + problem;
    }
    std::cout << "dumped " << dumped << " databases (" << inLibraries << " designs in library trees, " << dmSections
              << " DM property sections), " << textBytes / 1024 << " KiB of text\n";
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(QLatin1Char('\n')).toStdString();
}

} // namespace
