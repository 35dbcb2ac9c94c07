#include "oastdvia.h"

#include "oadatabase.h"

#include <QObject>
#include <QCryptographicHash>

namespace OaStdVia {

namespace {

void addPropHash(QByteArray& text, const QString& key, const QString& value)
{
    text += key.toLatin1() + '=' + value.toLatin1() + ';';
}

QString vecStr(const oa::ObjPoint& point)
{
    return QStringLiteral("%1/%2").arg(point.x).arg(point.y);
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
    addPropHash(text, QStringLiteral("oaType"), QStringLiteral("oaStdVia"));
    addPropHash(text, QStringLiteral("oaViaDefName"), via.definitionName);
    addPropHash(text, QStringLiteral("layer1Enc"), vecStr(p.layer1Enc));
    addPropHash(text, QStringLiteral("layer2Enc"), vecStr(p.layer2Enc));
    addPropHash(text, QStringLiteral("implant1Enc"), vecStr(p.implant1Enc));
    addPropHash(text, QStringLiteral("implant2Enc"), vecStr(p.implant2Enc));
    addPropHash(text, QStringLiteral("layer1Offset"), vecStr(p.layer1Offset));
    addPropHash(text, QStringLiteral("layer2Offset"), vecStr(p.layer2Offset));
    addPropHash(text, QStringLiteral("cutSpacing"), vecStr(p.cutSpacing));
    addPropHash(text, QStringLiteral("originOffset"), vecStr(p.originOffset));
    addPropHash(text, QStringLiteral("cutWidth"), QString::number(p.cutWidth));
    addPropHash(text, QStringLiteral("cutHeight"), QString::number(p.cutHeight));
    addPropHash(text, QStringLiteral("cutLayer"), QString::number(p.cutLayer));
    addPropHash(text, QStringLiteral("cutColumns"), QString::number(p.cutColumns));
    addPropHash(text, QStringLiteral("cutRows"), QString::number(p.cutRows));
    addPropHash(text, QStringLiteral("layer1"), QString::number(via.layer1));
    addPropHash(text, QStringLiteral("layer2"), QString::number(via.layer2));
    return name + QLatin1Char('~')
           + QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

} // namespace OaStdVia
