// Pcell variants: parameter types and values as Korvane gets them, and the
// variant names both OpenAccess plug-ins give evaluated cells.
#include "oareadercommon.h"

#include "oalibfs.h"
#include "oareadercommon_p.h"

#include <QCryptographicHash>

namespace OaReaderCommon {

// The pairs are joined in list order, so names w and l with values 2 and 1 hash the text w=2;l=1;
// and the same pairs in another order give another hash. Entries past the end of the shorter list
// are left out.
QString toParameterHash(const QStringList& names, const QStringList& values)
{
    QByteArray text;
    for (qsizetype i = 0; i < qMin(names.size(), values.size()); ++i)
        text += names[i].toUtf8() + '=' + values[i].toUtf8() + ';';
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// A part is added only where it differs from the plain case: cell inv, view symbol and library b
// under top library a, without parameters, gives inv_symbol~b, while a layout view in the top
// library stays inv.
QString toParametricCellName(const QString& cell, const QString& view, const QString& lib, const QString& topLib,
                             const QStringList& names, const QStringList& values)
{
    QString name = cell;
    if (!view.isEmpty() && view != QLatin1String("layout"))
        name += QLatin1Char('_') + view;
    if (!lib.isEmpty() && lib != topLib)
        name += QLatin1Char('~') + lib;
    if (!names.isEmpty())
        name += QLatin1Char('~') + toParameterHash(names, values);
    return name;
}

// An empty result stands for a missing primary file, a failed load and a decoding error alike.
QString pcellEvaluatorName(const QString& libPath, const QString& cell, const QString& view)
{
    const QString file = OaLibFs::primaryOaFile(OaLibFs::viewDirPath(libPath, cell, view));
    if (file.isEmpty())
        return {};
    oa::OaDatabase database;
    if (!database.load(file))
        return {};
    try {
        return database.pcellEvaluatorName();
    } catch (const oa::OaError&) {
        return {}; // a design we cannot look into is read as a plain layout
    }
}

bool loadDesignDb(const QString& file, oa::OaDatabase& database, QString& error)
{
    if (!database.load(file)) {
        error = database.error();
        return false;
    }
    // Failure comes in two ways, a false return from load and an exception from decode; both end
    // as false with the error text set.
    try {
        database.decode(layoutDecodeKinds());
    } catch (const oa::OaError& e) {
        error = e.message();
        return false;
    }
    return true;
}

bool isExternalPcellEvaluator(const QString& name)
{
    return name.startsWith(QLatin1String("cn")) || name.startsWith(QLatin1String("cds"));
}

QString paramTypeName(unsigned char code)
{
    switch (code) {
    case 0: return QStringLiteral("int");
    case 1: return QStringLiteral("float");
    case 4: return QStringLiteral("double");
    case 5: return QStringLiteral("bool");
    default: return QStringLiteral("string"); // string, application data, time
    }
}

QString paramValueForPlugin(unsigned char code, const QString& value)
{
    const QString text = stripParamQuotes(value);
    // Quotes come off before the test, so a quoted TRUE gives true; 10 does too, since it holds a
    // 1.
    if (code == 5)
        return isTrueText(text) ? QStringLiteral("true") : QStringLiteral("false");
    return text;
}

} // namespace OaReaderCommon
