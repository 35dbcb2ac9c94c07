#include "oastdvia.h"

#include "oadatabase.h"

#include <QByteArrayView>
#include <QCryptographicHash>
#include <QObject>
#include <QVarLengthArray>

#include <charconv>
#include <cstring>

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
    template <typename Int>
    void addNumber(const char* key, Int value)
    {
        addKey(key);
        appendNumber(value);
        m_text.append(';');
    }
    void addPoint(const char* key, const oa::ObjPoint& point)
    {
        addKey(key);
        appendNumber(point.x);
        m_text.append('/');
        appendNumber(point.y);
        m_text.append(';');
    }
    QByteArrayView view() const { return QByteArrayView(m_text.constData(), m_text.size()); }

private:
    void addKey(const char* key)
    {
        m_text.append(key, qsizetype(std::strlen(key)));
        m_text.append('=');
    }
    template <typename Int>
    void appendNumber(Int value)
    {
        char digits[16];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        m_text.append(digits, end - digits);
    }

    QVarLengthArray<char, 512> m_text;
};

} // namespace

bool resolveStdVia(const oa::ViaRecord& via, const oa::OaDatabase& technology, ResolvedStdVia* out, QString* error)
{
    if (!out || via.viaDefName.isEmpty())
        return false;
    return resolveStdVia(via, technology.findStdViaDef(via.viaDefName), out, error);
}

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
    return out->layer1 != 0 && out->layer2 != 0 && p.cutWidth != 0 && p.cutHeight != 0 && p.cutLayer != 0;
}

QString stdViaCellName(const ResolvedStdVia& via, const QString& topLib)
{
    QString name = via.definitionName;
    if (!topLib.isEmpty())
        name += QLatin1Char('~') + topLib;
    const oa::ViaParamRecord& p = via.parameters;
    PropText text;
    text.add("oaType", "oaStdVia");
    text.add("oaViaDefName", via.definitionName.toLatin1());
    text.addPoint("layer1Enc", p.layer1Enc);
    text.addPoint("layer2Enc", p.layer2Enc);
    text.addPoint("implant1Enc", p.implant1Enc);
    text.addPoint("implant2Enc", p.implant2Enc);
    text.addPoint("layer1Offset", p.layer1Offset);
    text.addPoint("layer2Offset", p.layer2Offset);
    text.addPoint("cutSpacing", p.cutSpacing);
    text.addPoint("originOffset", p.originOffset);
    text.addNumber("cutWidth", p.cutWidth);
    text.addNumber("cutHeight", p.cutHeight);
    text.addNumber("cutLayer", p.cutLayer);
    text.addNumber("cutColumns", p.cutColumns);
    text.addNumber("cutRows", p.cutRows);
    text.addNumber("layer1", via.layer1);
    text.addNumber("layer2", via.layer2);
    return name + QLatin1Char('~')
           + QString::fromLatin1(QCryptographicHash::hash(text.view(), QCryptographicHash::Md5).toHex());
}

} // namespace OaStdVia
