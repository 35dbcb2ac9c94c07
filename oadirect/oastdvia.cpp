#include "oastdvia.h"

#include "oadatabase.h"

#include <QObject>
#include <QCryptographicHash>

namespace OaStdVia {

namespace {

// The text is made as bytes: every via of a layout names its cell, and the
// numbers need no detour through QString.
void addPropHash(QByteArray& text, const char* key, const QByteArray& value)
{
    text += key;
    text += '=';
    text += value;
    text += ';';
}

QByteArray vecStr(const oa::ObjPoint& point)
{
    return QByteArray::number(point.x) + '/' + QByteArray::number(point.y);
}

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
    QByteArray text;
    addPropHash(text, "oaType", "oaStdVia");
    addPropHash(text, "oaViaDefName", via.definitionName.toLatin1());
    addPropHash(text, "layer1Enc", vecStr(p.layer1Enc));
    addPropHash(text, "layer2Enc", vecStr(p.layer2Enc));
    addPropHash(text, "implant1Enc", vecStr(p.implant1Enc));
    addPropHash(text, "implant2Enc", vecStr(p.implant2Enc));
    addPropHash(text, "layer1Offset", vecStr(p.layer1Offset));
    addPropHash(text, "layer2Offset", vecStr(p.layer2Offset));
    addPropHash(text, "cutSpacing", vecStr(p.cutSpacing));
    addPropHash(text, "originOffset", vecStr(p.originOffset));
    addPropHash(text, "cutWidth", QByteArray::number(p.cutWidth));
    addPropHash(text, "cutHeight", QByteArray::number(p.cutHeight));
    addPropHash(text, "cutLayer", QByteArray::number(p.cutLayer));
    addPropHash(text, "cutColumns", QByteArray::number(p.cutColumns));
    addPropHash(text, "cutRows", QByteArray::number(p.cutRows));
    addPropHash(text, "layer1", QByteArray::number(via.layer1));
    addPropHash(text, "layer2", QByteArray::number(via.layer2));
    return name + QLatin1Char('~')
           + QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

} // namespace OaStdVia
