// Pcell recognition: stored Ciranova PyCell and SKILL pcell super-masters are
// found by scanning small raw sections for their characteristic strings; no
// object table is decoded for it.

#include "oapcell.h"

#include "oadatabaseprivate.h"

#include <QRegularExpression>

#include <cstring>

namespace oa {

namespace {

constexpr int kMaxRunRecords = 8;

bool isCandidateSection(const OaDatabasePrivate& db, const TocEntry& e, quint64 minSize, quint64 maxSize)
{
    if (e.empty || e.size < minSize || e.size > maxSize)
        return false;
    if (e.offset > quint64(db.fileData.size()) || e.size > quint64(db.fileData.size()) - e.offset)
        return false;
    const bool mayHoldPcell = e.dataId == DataId::AppData || (e.dataId & 0xFF) >= 48 || (e.dataId & 0xFF00);
    // An entry's type says it is mapped; only the type that stands for none
    // needs the map.
    return mayHoldPcell && e.tableType == kUnmappedTable && !db.objectTableTypes.contains(e.dataId);
}

bool looksLikePythonClass(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*){1,}$"));
    return !text.isEmpty() && text.contains(QLatin1Char('.')) && pattern.match(text).hasMatch();
}

bool isPkg(const QString& text)
{
    return text.startsWith(QLatin1String("pkg:"));
}

// The string records of one section, indexed by 4-byte step from the section
// start: a u32 length 2..512 (file byte order), that many printable ASCII
// bytes, padding to 4. Computed once per section so that reading the runs from
// every start stays linear in the section size.
class StringRecords {
public:
    StringRecords(const ByteReader& reader, qint64 start, qint64 size)
    {
        const char* bytes = reader.bytes.constData() + start;
        QList<qint32> printableFrom(size + 1, 0); // printable bytes from each position on
        for (qint64 i = size - 1; i >= 0; --i)
            printableFrom[i] = bytes[i] >= 0x20 && bytes[i] <= 0x7E ? printableFrom[i + 1] + 1 : 0;
        const qint64 steps = size / 4;
        m_records.resize(steps);
        for (qint64 i = 0; i < steps; ++i) {
            const qint64 t = 4 * i;
            const quint32 length = reader.peekU4(start + t);
            if (length < 2 || length > 512 || qint64(length) > size - t - 4 || printableFrom[t + 4] < qint32(length))
                continue;
            Record& r = m_records[i];
            r.valid = true;
            r.text = QString::fromLatin1(bytes + t + 4, length);
            r.marked = isPkg(r.text) || looksLikePythonClass(r.text);
            r.nextStep = (t + 4 + length + 3) / 4;
        }
    }

    // The run from step i: up to eight consecutive records; `qualifies` tells
    // whether one of them is a code package or a Python class.
    QStringList run(qint64 i, bool& qualifies) const
    {
        QStringList texts;
        qualifies = false;
        while (texts.size() < kMaxRunRecords && i < m_records.size() && m_records[i].valid) {
            texts.append(m_records[i].text);
            qualifies = qualifies || m_records[i].marked;
            i = m_records[i].nextStep;
        }
        return texts;
    }

private:
    struct Record {
        bool valid = false;
        bool marked = false;
        qint64 nextStep = 0;
        QString text;
    };
    QList<Record> m_records;
};

// Overlapping sections cannot make recognition quadratic: real files never
// scan more than their own size, so stop once twice that has been scanned.
struct ScanBudget {
    qint64 remaining;
    explicit ScanBudget(qint64 fileSize) : remaining(2 * fileSize + (qint64(1) << 20)) {}
    bool spend(qint64 bytes)
    {
        remaining -= bytes;
        return remaining >= 0;
    }
};

// Whether `size` bytes may hold a record a run needs: a code package
// ("pkg:...") or a Python class (a dotted name). Most sections hold neither,
// and are then not split into records.
bool mayHoldPcellName(const char* bytes, qint64 size)
{
    return std::memchr(bytes, '.', size_t(size)) || std::memchr(bytes, ':', size_t(size));
}

QString firstStringOf(const StringList& strings, const QString& a, const QString& b)
{
    for (qsizetype i = 0; i < strings.size(); ++i)
        if (const QString text = strings.text(i); text == a || text == b)
            return text;
    return QString();
}

} // namespace

bool tryDecodeCiranovaPcell(const OaDatabasePrivate& db, CiranovaPcellInfo* info)
{
    if (!info)
        return false;
    *info = CiranovaPcellInfo();
    if (db.databaseId != DbType::Design)
        return false;

    const ByteReader reader(db.fileData, db.byteSwapOnRead);
    ScanBudget budget(db.fileData.size());
    CiranovaPcellInfo best;
    int bestScore = -1;
    for (const TocEntry& e : db.toc) {
        if (!isCandidateSection(db, e, 24, 4096))
            continue;
        if (!budget.spend(qint64(e.size)))
            break;
        if (!mayHoldPcellName(db.fileData.constData() + e.offset, qint64(e.size)))
            continue;
        const StringRecords records(reader, qint64(e.offset), qint64(e.size));
        QStringList bestRun;
        for (qint64 t = 0; t + 8 <= qint64(e.size); t += 4) {
            bool qualifies = false;
            const QStringList run = records.run(t / 4, qualifies);
            if (qualifies && run.size() > bestRun.size())
                bestRun = run;
        }
        CiranovaPcellInfo candidate;
        for (const QString& s : bestRun) {
            const bool pkg = isPkg(s);
            const bool cls = looksLikePythonClass(s);
            if (pkg && candidate.codePkg.isEmpty())
                candidate.codePkg = s;
            else if (cls && candidate.pythonClass.isEmpty())
                candidate.pythonClass = s;
            else if (candidate.techHint.isEmpty() && !pkg && !cls && s.size() > 3)
                candidate.techHint = s;
        }
        if (candidate.pythonClass.isEmpty() && candidate.codePkg.isEmpty())
            continue;
        const int score = (candidate.pythonClass.isEmpty() ? 0 : 2) + (candidate.codePkg.isEmpty() ? 0 : 2)
            + (candidate.techHint.isEmpty() ? 0 : 1);
        if (score > bestScore) {
            candidate.dataId = e.dataId;
            candidate.offset = e.offset;
            candidate.size = e.size;
            best = candidate;
            bestScore = score;
        }
    }
    if (bestScore < 0)
        return false;
    *info = best;
    info->evaluator = firstStringOf(db.strings, QStringLiteral("cnPcellProxy"), QStringLiteral("cnDloPcell"));
    info->valid = true;
    return true;
}

bool tryDecodeSkillPcell(const OaDatabasePrivate& db, SkillPcellInfo* info)
{
    if (!info)
        return false;
    *info = SkillPcellInfo();
    if (db.databaseId != DbType::Design)
        return false;

    static const QRegularExpression procedurePattern(
        QStringLiteral("procedure\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\("));
    static const QRegularExpression genViewPattern(QStringLiteral("pcGenCell\\s*\\(\\s*pcCellView\\s+\"([^\"]+)\""));
    static const QRegularExpression paramsPattern(QStringLiteral("prog\\s*\\(\\s*\\(\\s*_pcParameters\\b([^)]*)\\)"));
    static const QByteArray sourceStart("procedure(");

    const ByteReader reader(db.fileData, db.byteSwapOnRead);
    ScanBudget budget(db.fileData.size());
    SkillPcellInfo best;
    for (const TocEntry& e : db.toc) {
        if (!isCandidateSection(db, e, 40, 524288))
            continue;
        if (!budget.spend(qint64(e.size)))
            break;
        const qint64 at = qint64(e.offset);
        const quint32 evaluatorKey = reader.peekU4(at);
        const quint32 c = reader.peekU4(at + 4);
        const quint32 third = reader.peekU4(at + 8);
        const quint32 m = reader.peekU4(at + 16);
        if (m < 16 || quint64(m) > e.size - 20 || (third != 0 && third != c && third != c + 1))
            continue;
        const char* text = db.fileData.constData() + at + 20;
        if (!QByteArray::fromRawData(text, m).startsWith(sourceStart))
            continue;

        SkillPcellInfo found;
        qsizetype length = m;
        while (length > 0 && text[length - 1] == '\0')
            --length;
        found.source = QString::fromLatin1(text, length);
        found.sourceLen = m;
        found.dataId = e.dataId;
        found.offset = e.offset;
        found.size = e.size;
        found.evaluator = lookupString(db.strings, evaluatorKey);
        if (found.evaluator.isEmpty())
            found.evaluator = firstStringOf(db.strings, QStringLiteral("cdsNLPEvalText"), QStringLiteral("cdsSkillPcell"));
        // The source came from Latin-1 bytes, so it is valid UTF-16: left
        // unchecked, as a check of a long source costs more than the match.
        const auto match = [&found](const QRegularExpression& pattern) {
            return pattern.match(found.source, 0, QRegularExpression::NormalMatch,
                QRegularExpression::DontCheckSubjectStringMatchOption);
        };
        found.procedure = match(procedurePattern).captured(1);
        found.genView = match(genViewPattern).captured(1);
        const QRegularExpressionMatch params = match(paramsPattern);
        if (params.hasMatch())
            found.params = params.captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        found.valid = true;
        if (!best.valid || found.sourceLen > best.sourceLen
            || (found.sourceLen == best.sourceLen && found.params.size() > best.params.size()))
            best = found;
    }
    if (!best.valid)
        return false;
    *info = best;
    return true;
}

} // namespace oa
