/*
 * Gives a via the cell name it shares with its equals. A via is first resolved against its
 * definition, then StdViaNameParts flattens the result into a definition name, a library and a
 * fixed run of numbers, and cellNameOf writes these as text and hashes it. The cached and the
 * uncached lookup both go through those two steps, so they agree on the name of a via. The numbers
 * and their keys are matched by position alone, so the two orders must change together.
 */
#include "oastdvia.h"

#include "oatechrecords.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QObject>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

namespace OaStdVia {

namespace {

// The text of a via's properties, made in one buffer with its numbers
// written in place: every via of a layout names its cell, and a text
// through QByteArray::number costs an allocation a number.
class PropText {
public:
    void add(const char* key, QByteArrayView value)
    {
        addKey(key);
        m_text.append(value.data(), value.size());
        m_text.append(';');
    }
    void addNumber(const char* key, qint64 value)
    {
        addKey(key);
        appendNumber(value);
        m_text.append(';');
    }
    // Both coordinates share one key: cutSpacing with 200 and 140 gives "cutSpacing=200/140;".
    void addPoint(const char* key, qint64 x, qint64 y)
    {
        addKey(key);
        appendNumber(x);
        m_text.append('/');
        appendNumber(y);
        m_text.append(';');
    }
    QByteArrayView view() const { return QByteArrayView(m_text.constData(), m_text.size()); }

private:
    void addKey(const char* key)
    {
        m_text.append(key, qsizetype(std::strlen(key)));
        m_text.append('=');
    }
    void appendNumber(qint64 value)
    {
        // The longest qint64, "-9223372036854775808", takes 20 characters, so to_chars cannot run
        // out of room here. It writes no terminating null, hence the length taken from its end
        // pointer.
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_text.append(digits, end - digits);
    }

    QVarLengthArray<char, 512> m_text;
};

} // namespace

bool resolveStdVia(const oa::ViaRecord& via, const oa::TechStdViaDefRecord* definition, ResolvedStdVia* out,
                   QString* error)
{
    if (!out || via.viaDefName.isEmpty())
        return false;
    if (!definition) {
        if (error)
            *error = QObject::tr("std via definition not found: %1").arg(via.viaDefName);
        return false;
    }
    out->definitionName = definition->name;
    out->layer1 = definition->layer1;
    out->layer2 = definition->layer2;
    // The reader's definitions carry no implant layers.
    out->implant1 = 0;
    out->implant2 = 0;
    if (via.hasParams) {
        out->parameters = via.params;
        oa::mergeViaParamDefaults(out->parameters, definition->params);
    } else {
        out->parameters = definition->params;
    }
    const oa::ViaParamRecord& p = out->parameters;
    // *out is already filled when this gives false, so callers must go by the result and not by
    // the contents.
    return out->layer1 != 0 && out->layer2 != 0 && p.cutWidth != 0 && p.cutHeight != 0 && p.cutLayer != 0;
}

StdViaNameParts::StdViaNameParts(const ResolvedStdVia& via, const QString& topLib)
    : definitionName(via.definitionName), topLib(topLib)
{
    const oa::ViaParamRecord& p = via.parameters;
    const oa::ObjPoint points[kPoints] = {p.layer1Enc, p.layer2Enc, p.implant1Enc, p.implant2Enc, p.layer1Offset,
        p.layer2Offset, p.cutSpacing, p.originOffset};
    // Point i takes slots 2i and 2i + 1: cutSpacing, point 6, lies in 12 and 13. The single
    // numbers follow from slot 16 and end at 22.
    for (int i = 0; i < kPoints; ++i) {
        numbers[2 * i] = points[i].x;
        numbers[2 * i + 1] = points[i].y;
    }
    const quint32 others[kNumbers] = {p.cutWidth, p.cutHeight, p.cutLayer, p.cutColumns, p.cutRows, via.layer1,
        via.layer2};
    std::copy(std::cbegin(others), std::cend(others), numbers.begin() + 2 * kPoints);
}

namespace {

// The name of the via whose parts these are: made from them alone, so that
// equal parts always give one name.
QString cellNameOf(const StdViaNameParts& parts)
{
    // Same order as the points array in the StdViaNameParts constructor. A swap on one side only
    // would put a number under the wrong key and change the names.
    static const char* const pointKeys[StdViaNameParts::kPoints] = {"layer1Enc", "layer2Enc", "implant1Enc",
        "implant2Enc", "layer1Offset", "layer2Offset", "cutSpacing", "originOffset"};
    static const char* const numberKeys[StdViaNameParts::kNumbers] = {"cutWidth", "cutHeight", "cutLayer",
        "cutColumns", "cutRows", "layer1", "layer2"};
    PropText text;
    text.add("oaType", "oaStdVia");
    text.add("oaViaDefName", parts.definitionName.toLatin1());
    for (int i = 0; i < StdViaNameParts::kPoints; ++i)
        text.addPoint(pointKeys[i], parts.numbers[2 * i], parts.numbers[2 * i + 1]);
    for (int i = 0; i < StdViaNameParts::kNumbers; ++i)
        text.addNumber(numberKeys[i], parts.numbers[2 * StdViaNameParts::kPoints + i]);
    QString name = parts.definitionName;
    // The library stands in the name but not in the hashed text. Definition "M1M2" with library
    // "top" gives "M1M2~top~" and 32 hex digits; without a library it is "M1M2~" and the same
    // digits.
    if (!parts.topLib.isEmpty())
        name += QLatin1Char('~') + parts.topLib;
    return name + QLatin1Char('~')
           + QString::fromLatin1(QCryptographicHash::hash(text.view(), QCryptographicHash::Md5).toHex());
}

} // namespace

QString stdViaCellName(const ResolvedStdVia& via, const QString& topLib)
{
    return cellNameOf(StdViaNameParts(via, topLib));
}

QString StdViaNames::of(const ResolvedStdVia& via, const QString& topLib)
{
    StdViaNameParts parts(via, topLib);
    auto named = m_names.constFind(parts);
    if (named == m_names.cend()) {
        // The name is made before the parts are moved into the table, as cellNameOf still reads
        // them.
        QString name = cellNameOf(parts);
        named = m_names.insert(std::move(parts), std::move(name));
    }
    return *named;
}

} // namespace OaStdVia
