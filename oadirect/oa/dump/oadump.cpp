// The text dump frame: entry points, order of the blocks and the line
// conventions the sections share.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"
#include "oatypecodes.h"

#include <QDateTime>
#include <QIODevice>

#include <new>
#include <utility>

namespace oa {

namespace {

const QString kBanner = QString(64, QLatin1Char('=')) + QLatin1Char('\n');
const QString kSeparator = QString(64, QLatin1Char('-')) + QLatin1Char('\n');

} // namespace

DumpContext::DumpContext(OaDatabasePrivate& database, QTextStream& stream, const DumpOptions& dumpOptions)
    : db(database), out(stream), options(dumpOptions)
{
    // Done here because emptyTableLine and dumpObjectTableBlock read db.objectTables without
    // parsing it themselves.
    db.parseObjectTables(); // several sections list them
}

void DumpContext::separator()
{
    out << kSeparator;
}

// Describes the first object table of the given type and stops there; with no such table nothing
// is written. The row count is known only from the member table of contents, so a table without
// one shows "?" instead of a number that would look real.
void DumpContext::emptyTableLine(const QString& name, quint32 type)
{
    for (const ObjTable& table : db.objectTables) {
        if (table.type != type)
            continue;
        out << QStringLiteral("%1 : dataID 0x%2, %3 rows, %4 columns\n")
                   .arg(name, QString::number(table.dataId, 16),
                       table.hasMemberToc ? QString::number(table.usedRows) : QStringLiteral("?"),
                       QString::number(table.memberIds.size()));
        return;
    }
}

// Returns true when the heading has been written and the caller should go on with its rows. For a
// count of 0 it returns false, after at most the one-line table description: always under
// TableLine, only in a design database under TableLineInDesign, and otherwise not at all.
bool DumpContext::beginSection(const QString& name, qsizetype count, WhenEmpty whenEmpty, quint32 tableType)
{
    if (count == 0) {
        if (whenEmpty == WhenEmpty::TableLine
            || (whenEmpty == WhenEmpty::TableLineInDesign && db.databaseId == DbType::Design))
            emptyTableLine(name, tableType);
        return false;
    }
    separator();
    out << name << " : " << QString::number(count) << '\n';
    return true;
}

void DumpContext::techNameList(quint32 type)
{
    const auto it = db.tables.techNamesByType.constFind(type);
    if (it == db.tables.techNamesByType.cend() || it->isEmpty())
        return;
    separator();
    out << techDataTypeName(type) << " : " << QString::number(it->size()) << '\n';
    // A name without a number of its own shows its index: number 0 with index 5 prints 5, number
    // 12 with index 5 prints 12.
    for (const TechNameRecord& name : *it)
        out << QStringLiteral("  %1 \"%2\"\n").arg(name.number != 0 ? QString::number(name.number) : QString::number(name.index),
                   escapedText(name.name));
}

// The unit is chosen from the exact byte count, before rounding to two decimals. So 1023 gives
// "1023 B" and 1536 gives "1.50 KiB", while 1048575, one byte short of a MiB, gives "1024.00 KiB".
QString fmtBytes(unsigned long long bytes)
{
    constexpr unsigned long long kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
    if (bytes >= kGiB)
        return QStringLiteral("%1 GiB").arg(QString::number(double(bytes) / double(kGiB), 'f', 2));
    if (bytes >= kMiB)
        return QStringLiteral("%1 MiB").arg(QString::number(double(bytes) / double(kMiB), 'f', 2));
    if (bytes < kKiB)
        return QStringLiteral("%1 B").arg(bytes);
    return QStringLiteral("%1 KiB").arg(QString::number(double(bytes) / double(kKiB), 'f', 2));
}

QString fmtTime(unsigned long long seconds)
{
    // Both 0 and the value with all bits set count as no time; the test must come before the
    // signed cast below, which would turn the latter into -1, a second before the epoch.
    if (seconds == 0 || seconds == ~0ull)
        return QStringLiteral("(unset)");
    const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
    // A value that makes no valid date leaves the date part empty, but the raw number is still
    // printed. 86400 gives "1970-01-02T00:00:00Z UTC  (raw 86400)".
    const QString date = when.isValid() ? when.toString(Qt::ISODate) : QString();
    return QStringLiteral("%1 UTC  (raw %2)").arg(date, QString::number(seconds));
}

void writeErrorLine(QTextStream& out, const QString& what, const QString& message)
{
    // The message is escaped so that a line break inside it cannot split the error line; `what`
    // goes out as given.
    out << "ERROR  : " << what << ": " << escapedText(message) << '\n';
}

template <typename Decode>
void DumpContext::decodeOnce(bool& failed, const char* what, Decode decode)
{
    // Only failure is remembered: the error is reported once per context and the decode is not
    // tried again. After a success the flag stays false, so a later call runs `decode` again,
    // which therefore has to tolerate repeats.
    if (failed)
        return;
    try {
        decode();
    } catch (const std::exception& e) {
        failed = true;
        errorLine(QString::fromLatin1(what), exceptionText(e));
    }
}

void DumpContext::decodeShapes()
{
    decodeOnce(m_shapesFailed, "decoding shapes", [this] { db.decodeShapes(); });
}

void DumpContext::decodeDesign()
{
    decodeOnce(m_designFailed, "decoding instances and vias", [this] { db.decodeDesign(options); });
}

void DumpContext::decodeTables()
{
    decodeOnce(m_tablesFailed, "decoding tables", [this] {
        if (db.tablesDecoded && db.connectivityDecoded)
            return;
        db.decodeTables();
        // The indexes hold positions in the record lists just decoded anew. One built earlier,
        // perhaps from a still empty list, would miss rows or point at the wrong ones, so each is
        // dropped and rebuilt at its next use. The early return above keeps them, as the lists
        // have not changed.
        m_netsByIndex.reset();
        m_termsByIndex.reset();
        m_pinsByIndex.reset();
    });
}

namespace {

template <typename Record>
FirstPositionIndex& byIndex(std::optional<FirstPositionIndex>& index, const QList<Record>& records)
{
    // Built at the first look-up and kept in `index` for the following ones, so `records` must not
    // change until the caller's optional is reset.
    if (!index)
        index.emplace(records, [](const Record& r) { return r.index; });
    return *index;
}

} // namespace

// Looks for the net whose index equals `ref`, then takes `ref` as a position counted from 1, and
// last makes up a name. With ref 3 and no net of index 3, nets[2] is used if it has a name, else
// the result is "N__3". A net found by index gives its name even when that is empty.
QString DumpContext::netName(quint32 ref)
{
    if (ref == kNoRef)
        return QString();
    const QList<NetRecord>& nets = db.tables.nets;
    const qsizetype at = byIndex(m_netsByIndex, nets).find(ref);
    if (at >= 0)
        return db.tables.text(nets[at].name);
    // The test for 0 keeps ref - 1 from wrapping to a huge position.
    if (ref != 0 && ref <= quint64(nets.size()) && !db.tables.text(nets[ref - 1].name).isEmpty())
        return db.tables.text(nets[ref - 1].name);
    return QStringLiteral("N__%1").arg(ref);
}

QString DumpContext::termName(quint32 ref)
{
    if (ref == kNoRef)
        return QString();
    const QList<TermRecord>& terms = db.tables.terms;
    // Term references count from 0 but term indexes from 1, unlike the net references above: ref 4
    // looks for index 5, falls back to terms[4] if that has a name, and otherwise gives "term 5".
    const qsizetype at = byIndex(m_termsByIndex, terms).find(ref + 1);
    if (at >= 0)
        return db.tables.text(terms[at].name);
    if (ref < quint64(terms.size()) && !db.tables.text(terms[ref].name).isEmpty())
        return db.tables.text(terms[ref].name);
    // Added in 64 bits, so that the largest 32-bit reference does not wrap to 0.
    return QStringLiteral("term %1").arg(quint64(ref) + 1);
}

// Finds a pin by index, then by position counted from 1, and gives null when neither fits. The
// pointer leads into db.tables.pins and is good only until that list changes.
const PinRecord* DumpContext::pin(quint32 ref)
{
    const QList<PinRecord>& pins = db.tables.pins;
    const qsizetype at = byIndex(m_pinsByIndex, pins).find(ref);
    if (at >= 0)
        return &pins[at];
    if (ref >= 1 && ref <= quint64(pins.size()))
        return &pins[ref - 1];
    return nullptr;
}

QString boxText(const ObjBox& box)
{
    return QStringLiteral("((%1,%2) (%3,%4))").arg(box.x1).arg(box.y1).arg(box.x2).arg(box.y2);
}

QString flagsText(std::initializer_list<std::pair<bool, const char*>> flags)
{
    QString text;
    // The words are joined with nothing between them, so a word that needs a space must bring its
    // own.
    for (const auto& [set, word] : flags)
        if (set)
            text += QLatin1String(word);
    return text;
}

QString propLineBody(const char* word, const PropRecord& prop, const RecordTexts& texts, const QString& subTypeName)
{
    // An empty subtype name or value drops its part along with the punctuation: `prop "w" (int):
    // 5` shrinks to `prop "w"` when both are empty.
    QString line = QLatin1String(word) + QStringLiteral(" \"") + escapedText(texts.text(prop.name)) + QLatin1Char('"');
    if (!subTypeName.isEmpty())
        line += QStringLiteral(" (") + subTypeName + QLatin1Char(')');
    const QString& value = texts.text(prop.value);
    if (!value.isEmpty())
        line += QStringLiteral(": ") + escapedText(value);
    return line;
}

void appendPropLine(QTextStream& out, const PropRecord& prop, const RecordTexts& texts, int indent)
{
    out << QString(indent, QLatin1Char(' ')) << propLineBody("prop", prop, texts, propSubTypeName(prop.subType))
        << '\n';
}

QString exceptionText(const std::exception& e)
{
    // The what() text of bad_alloc differs between standard libraries; a fixed wording keeps dumps
    // alike.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("out of memory");
    return QString::fromUtf8(e.what());
}

// Makes text fit for one output line. If no character needs an escape the text comes back as it
// is, backslashes included; backslashes are doubled only in a text that also receives another
// escape.
QString escapedText(const QString& text)
{
    // Stray surrogates are high without a low one after it, or low without a
    // high one before it; undecodable bytes are such low ones.
    auto needsEscape = [&](qsizetype i) {
        const QChar c = text[i];
        // Printable ASCII, the common case, is settled without the Unicode category look-up. 0x7F
        // is left out because it is a control character.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            return false;
        if (c.category() == QChar::Other_Control)
            return true;
        // Both halves of a proper surrogate pair pass, so characters beyond 16 bits are written
        // unchanged; only a half without its partner is escaped.
        if (c.isHighSurrogate())
            return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
        if (c.isLowSurrogate())
            return i == 0 || !text[i - 1].isHighSurrogate();
        return false;
    };
    qsizetype first = 0;
    while (first < text.size() && !needsEscape(first))
        ++first;
    if (first == text.size())
        return text;

    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (!needsEscape(i)) {
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else if (c == QLatin1Char('\t')) {
            out += QStringLiteral("\\t");
        } else if (c.unicode() < 0x80) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else if (undecodableByte(c) >= 0) {
            out += QStringLiteral("\\x%1").arg(undecodableByte(c), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

void dumpObjectTableBlock(DumpContext& ctx)
{
    OaDatabasePrivate& db = ctx.db;
    QTextStream& out = ctx.out;
    if (!db.hasDataTableMap || db.objectTables.isEmpty())
        return;
    ctx.separator();
    out << "Object table blocks\n";
    // Decoding comes before the sections so that they find their records, and its error lines
    // stand above them. When writeBody decodes again later, the context's failure flags keep those
    // errors from being printed twice.
    if (db.stringsParsed) {
        ctx.decodeShapes();
        ctx.decodeTables();
    }
    // The order of this table is the order of the sections in the dump.
    const std::pair<const char*, void (*)(DumpContext&)> families[] = {
        {"layer headers", dumpLayerHeaderSections},
        {"properties and parameters", dumpPropAndParamSections},
        {"hierarchy", dumpHierarchySections},
        {"connectivity", dumpConnectivitySections},
        {"groups", dumpGroupSections},
        {"boundaries", dumpBoundarySections},
        {"vector instance definitions and global members", dumpVectorAndGlobalSections},
        {"blockages, features and figure groups", dumpBlockageAndFeatureSections},
    };
    for (const auto& family : families)
        ctx.section(QString::fromLatin1(family.first), [&] { family.second(ctx); });
    if (db.databaseId == DbType::Tech)
        ctx.section(QStringLiteral("technology data"), [&] { dumpTechSections(ctx); });
    ctx.section(QStringLiteral("unlisted tables"), [&] { dumpUnlistedTables(ctx); });
}

namespace {

void writeBody(DumpContext& ctx)
{
    OaDatabasePrivate& db = ctx.db;
    QTextStream& out = ctx.out;
    const DumpOptions& options = ctx.options;
    dumpFileLines(ctx);
    // A database that did not load gets its file lines and the reason, and no section is
    // attempted.
    if (!db.valid) {
        out << "ERROR  : " << escapedText(db.error) << "\n\n";
        return;
    }
    ctx.section(QStringLiteral("Header"), [&] { dumpHeaderBlock(ctx, true); });
    if (options.includeToc)
        ctx.section(QStringLiteral("Table of contents"), [&] { dumpTocListing(ctx); });
    if (options.includeTables && db.hasDataTableMap)
        ctx.section(QStringLiteral("Object tables"), [&] { dumpObjectTableListing(ctx); });
    if (options.includeTables)
        dumpObjectTableBlock(ctx);
    // Repeated here because the object table block may have been switched off or left without
    // decoding, while the sections below are written whatever the options say. A failed decode
    // does not end the dump.
    ctx.decodeShapes();
    ctx.decodeDesign();
    ctx.decodeTables();
    ctx.section(QStringLiteral("instances"), [&] { dumpInstanceSection(ctx); });
    ctx.section(QStringLiteral("vias"), [&] { dumpViaSection(ctx); });
    ctx.section(QStringLiteral("shapes"), [&] { dumpShapeSection(ctx); });
    if (db.databaseId == DbType::Design)
        ctx.section(QStringLiteral("managed files"), [&] { dumpManagedFilesBlock(ctx); });
    if (options.includeStrings)
        ctx.section(QStringLiteral("String table"), [&] { dumpStringTableBlock(ctx); });
    out << '\n';
}

// The last resort of the entry points: whatever escaped a section (memory
// running out while writing an error line) ends the dump with one more try
// at saying why.
template <typename Write>
void writeContained(DumpContext& ctx, Write write)
{
    try {
        write();
    } catch (const std::exception& e) {
        // Writing the error line allocates too and may fail in turn; that second failure is
        // dropped, so the caller gets the text written so far instead of an exception.
        try {
            ctx.errorLine(QStringLiteral("dump"), exceptionText(e));
        } catch (const std::exception&) {
        }
    }
}

} // namespace

void dumpAll(OaDatabasePrivate& db, QTextStream& out, const DumpOptions& options)
{
    // The failure flags and name indexes live in the context, so each dump starts afresh and tries
    // a decode that failed in an earlier one again.
    DumpContext ctx{db, out, options};
    writeContained(ctx, [&] {
        out << kBanner;
        writeBody(ctx);
    });
}

void OaDatabaseDumper::dump(const OaDatabase& database, QTextStream& out, const DumpOptions& options)
{
    dumpAll(*database.d, out, options);
}

void OaDatabaseDumper::dumpSection(const OaDatabase& database, QTextStream& out, TableKind kind,
    const DumpOptions& options)
{
    OaDatabasePrivate& db = *database.d;
    // The header alone is handled here and not in dumpOneSection: file lines first, then the
    // header block or the load error, as at the start of a full dump.
    if (kind == TableKind::Header) {
        DumpContext ctx{db, out, options};
        writeContained(ctx, [&] {
            out << kBanner;
            dumpFileLines(ctx);
            if (db.valid) {
                dumpHeaderBlock(ctx, false);
                out << '\n';
            } else {
                out << "ERROR  : " << escapedText(db.error) << "\n\n";
            }
        });
        return;
    }
    DumpContext ctx{db, out, options};
    writeContained(ctx, [&] {
        out << kBanner;
        dumpOneSection(ctx, kind);
    });
}

// Builds the whole dump in memory; for a large database the stream overload avoids holding all the
// text at once.
QString OaDatabase::dumpText(const DumpOptions& options) const
{
    QString text;
    QTextStream stream(&text, QIODevice::ReadWrite);
    dump(stream, options);
    stream.flush();
    return text;
}

void OaDatabase::dump(QTextStream& stream, const DumpOptions& options) const
{
    OaDatabaseDumper::dump(*this, stream, options);
}

QString OaDatabase::dumpSection(TableKind kind, const DumpOptions& options) const
{
    QString text;
    QTextStream stream(&text, QIODevice::ReadWrite);
    dumpSection(stream, kind, options);
    stream.flush();
    return text;
}

void OaDatabase::dumpSection(QTextStream& stream, TableKind kind, const DumpOptions& options) const
{
    OaDatabaseDumper::dumpSection(*this, stream, kind, options);
}

} // namespace oa
