// Property tables (type 0, every database) and parameter tables (design 30,
// technology 29).

#include "oapoolvalues.h"
#include "oarecordroom.h"
#include "oatabledecoder.h"

#include <QList>

#include <vector>

namespace oa {

namespace {

struct SubTypeInfo {
    const char* name;
    const char* sdkName;
    quint64 poolMember;
    PoolValueKind kind;
};

using K = PoolValueKind;

const SubTypeInfo kPropSubTypes[] = {
    {"int", "IntProp", 774, K::Integer},
    {"intRange", "IntRangeProp", 775, K::None},
    {"float", "FloatProp", 776, K::Float},
    {"floatRange", "FloatRangeProp", 777, K::None},
    {"string", "StringProp", 780, K::String},
    {"app", "AppProp", 786, K::Application},
    {"double", "DoubleProp", 778, K::Double},
    {"doubleRange", "DoubleRangeProp", 779, K::None},
    {"boolean", "BooleanProp", 783, K::Boolean},
    {"hier", "HierProp", 782, K::Hier},
    {"time", "TimeProp", 784, K::Time},
    {"timeRange", "TimeRangeProp", 785, K::None},
    {"enum", "EnumProp", 781, K::String},
};

const SubTypeInfo kParamSubTypes[] = {
    {"int", nullptr, 772, K::Integer},
    {"float", nullptr, 774, K::Float},
    {"string", nullptr, 773, K::String},
    {"app", nullptr, 778, K::Application},
    {"double", nullptr, 775, K::Double},
    {"boolean", nullptr, 776, K::Boolean},
    {"time", nullptr, 777, K::Time},
};

constexpr quint8 kHierProp = 9;

constexpr quint64 kNameMember = 768;
constexpr quint64 kOwnerMember = 769;
constexpr quint64 kOwnerTypeOrNextMember = 770; // properties: owner type; parameters: next in chain
constexpr quint64 kChainHeadMember = 771;

// Rows of a parameter table in chain order (from the head member 771 along
// the next links), then every row the chain missed, ascending.
QList<quint32> paramRowOrder(quint32 rows, quint32 head, const QList<quint32>& next)
{
    QList<quint32> order;
    order.reserve(rows);
    QList<bool> visited(rows, false);
    if (head != kNoRef && head < rows && !next.isEmpty()) {
        quint32 h = head;
        while (true) {
            visited[h] = true;
            order.append(h);
            if (h >= quint32(next.size()))
                break;
            h = next[h];
            if (h == kNoRef || h >= rows || visited[h])
                break;
        }
    }
    for (quint32 i = 0; i < rows; ++i)
        if (!visited[i])
            order.append(i);
    return order;
}

} // namespace

QString propSubTypeName(quint8 code)
{
    return code < std::size(kPropSubTypes) ? QString::fromLatin1(kPropSubTypes[code].name) : QString();
}

QString propSdkTypeName(quint8 code)
{
    return code < std::size(kPropSubTypes) ? QString::fromLatin1(kPropSubTypes[code].sdkName) : QString();
}

QString paramSubTypeName(quint8 code)
{
    return code < std::size(kParamSubTypes) ? QString::fromLatin1(kParamSubTypes[code].name) : QString();
}

void OaTableDecoder::decodePropTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table)) {
        ++lists.unlistedPropRows; // whatever it holds is not listed
        return;
    }
    const quint32 n = table.rows;
    const QList<quint32> nameKeys = readRefs(table, kNameMember);
    const QList<quint32> owners = readRefs(table, kOwnerMember);
    const QList<quint32> ownerTypes = readRefs(table, kOwnerTypeOrNextMember);
    const QList<quint32> poolRows = readRefs(table, Member::RowIndex);

    // Each row's name as the string-table row of its text (-1 for none).
    const auto nameRowOf = [&](quint32 row) {
        const quint32 key = refAt(nameKeys, row);
        return key == kNoRef ? qsizetype(-1) : m_texts.rowWithText(key);
    };

    // A row is kept when it has a name and, if it belongs to another property
    // (owner type 0), that property is kept too. Most rows are named and owned
    // by no property: the row walk keeps them at once. Owner chains are
    // followed iteratively with a memo, made for the first chain, so chains of
    // any length and cycles (which end as not kept) cost linear time and no
    // stack. Out of line: the row walk calls it for few rows.
    enum Keep : quint8 { Unknown, InChain, No, Yes };
    std::vector<Keep> keep;
    auto keptThroughOwners = [&](quint32 row) Q_NEVER_INLINE {
        if (keep.empty())
            keep.assign(n, Unknown);
        Keep result = No;
        for (quint32 i = row;;) {
            if (i >= n)
                break;
            if (keep[i] != Unknown) {
                result = keep[i] == InChain ? No : keep[i]; // met again: a cycle
                break;
            }
            keep[i] = InChain;
            if (nameRowOf(i) < 0)
                break;
            const quint32 owner = refAt(owners, i);
            if (refAt(ownerTypes, i) != 0 || owner == kNoRef) {
                result = Yes;
                break;
            }
            i = owner;
        }
        // The chain walked again, through the same owners: its rows are the
        // ones marked, in order, and it ends at the first row not marked.
        for (quint32 i = row; i < n && keep[i] == InChain; i = refAt(owners, i))
            keep[i] = result;
        return result == Yes;
    };

    // Rows mostly repeat the name before them: its row is found once.
    quint32 lastKey = kNoRef;
    qsizetype lastNameRow = -1;
    OaPoolValueReader pool(m_tables, m_texts, lists.texts, table, &m_nodes);
    RecordRoom<PropRecord> props(lists.props, n);
    for (quint32 i = 0; i < n; ++i) {
        quint16 flags = 0;
        table.readFlags(i, flags);
        if (flags & kDeletedRow)
            continue;
        const quint32 key = refAt(nameKeys, i);
        if (key != lastKey) {
            lastKey = key;
            lastNameRow = nameRowOf(i);
        }
        const quint32 owner = refAt(owners, i);
        const quint32 ownerType = refAt(ownerTypes, i);
        if (!(lastNameRow >= 0 && (ownerType != 0 || owner == kNoRef)) && !keptThroughOwners(i)) {
            ++lists.unlistedPropRows;
            continue;
        }
        PropRecord& prop = props.add();
        prop.index = i + 1;
        prop.name = RecordText{m_texts.positionOfRow(lastNameRow)};
        prop.subType = quint8(flags & 0xF);
        const quint32 poolRow = refAt(poolRows, i);
        if (prop.subType == kHierProp) {
            prop.value = pool.hierValue();
        } else if (prop.subType < std::size(kPropSubTypes) && poolRow != kNoRef) {
            const SubTypeInfo& info = kPropSubTypes[prop.subType];
            prop.value = pool.value(info.poolMember, info.kind, poolRow);
            if (prop.value.at == 0) {
                props.dropLast();
                ++lists.unlistedPropRows;
                continue;
            }
            if (info.kind == PoolValueKind::Application)
                prop.appType = pool.appType(info.poolMember, poolRow);
        }
        prop.ownerIndex = owner;
        prop.ownerType = ownerType;
    }
    props.finish();
}

void OaTableDecoder::decodeParamTable(const FileTocEntry& entry, quint16 flavour)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const quint32 n = table.rows;
    const QList<quint32> nameKeys = readRefs(table, kNameMember);
    const QList<quint32> owners = readRefs(table, kOwnerMember);
    const QList<quint32> next = readRefs(table, kOwnerTypeOrNextMember);
    const QList<quint32> poolRows = readRefs(table, Member::RowIndex);

    quint32 head = kNoRef;
    const qint64 headAt = table.column(kChainHeadMember);
    if (headAt >= 0 && headAt <= table.end - 4 && m_tables.byteReader().has(headAt, 4))
        head = qFromLittleEndian(m_tables.byteReader().peekRawU4(headAt));

    OaPoolValueReader pool(m_tables, m_texts, lists.texts, table, &m_nodes);
    lists.params.reserve(lists.params.size() + n);
    for (quint32 i : paramRowOrder(n, head, next)) {
        const quint32 nameKey = refAt(nameKeys, i);
        const RecordText name = nameKey == kNoRef ? RecordText{} : m_texts.exactlyAt(nameKey);
        if (lists.text(name).isEmpty())
            continue;
        quint16 flags = 0;
        table.readFlags(i, flags);
        if (flags & kDeletedRow)
            continue;
        ParamRecord param;
        param.index = i + 1;
        param.name = name;
        param.subType = quint8(flags & 0xF);
        if (param.subType < std::size(kParamSubTypes) && refAt(poolRows, i) != kNoRef) {
            const SubTypeInfo& info = kParamSubTypes[param.subType];
            param.value = pool.value(info.poolMember, info.kind, refAt(poolRows, i));
        }
        param.ownerIndex = refAt(owners, i);
        const quint32 ownerKind = (flags >> 4) & 3;
        if (flavour == 1) {
            param.ownerType = ownerKind == 0 ? 30 : kNoRef; // TechViaVariant
        } else {
            static const quint32 kDesignOwnerTypes[] = {47, 16, 42, kNoRef}; // DesignViaParam, InstHeader, ViaHeader
            param.ownerType = kDesignOwnerTypes[ownerKind];
        }
        lists.params.append(std::move(param));
    }
}

} // namespace oa
