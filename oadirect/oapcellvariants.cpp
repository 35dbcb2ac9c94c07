// Pcell variants: parameter types and values as Korvane gets them, and the
// variant names both OpenAccess plug-ins give evaluated cells.
#include "oareadercommon.h"

#include "oalibfs.h"
#include "oareadercommon_p.h"

#include <QCryptographicHash>
#include <QObject>

namespace OaReaderCommon {

// Pairs beyond the shorter list are ignored. The hash depends on order and exact text: "w=1;l=2;"
// and "l=2;w=1;" give different results, as do the values 1 and 1.0, so callers must settle the
// order first.
QString toParameterHash(const QStringList& names, const QStringList& values)
{
    QByteArray text;
    for (qsizetype i = 0; i < qMin(names.size(), values.size()); ++i)
        text += names[i].toUtf8() + '=' + values[i].toUtf8() + ';';
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// Cell nmos, view layout, library dev under top library chip and one parameter w give "nmos~dev~"
// plus 32 hexadecimal digits; view symbol would start it with "nmos_symbol". Only the names decide
// whether a hash is added, so names without values still get one.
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

QString pcellEvaluatorName(const QString& libPath, const QString& cell, const QString& view)
{
    const QString file = OaLibFs::viewFile(libPath, cell, view);
    if (file.isEmpty())
        return {};
    oa::OaDatabase database;
    return database.load(file) ? pcellEvaluatorName(database) : QString();
}

QString pcellEvaluatorName(const oa::OaDatabase& design)
{
    try {
        return design.pcellEvaluatorName();
    } catch (const oa::OaError&) {
        return {}; // a design we cannot look into is read as a plain layout
    }
}

// Loading reports failure by its return value and decoding by an exception; both end here as false
// with a reason. On success `error` is left as it was.
bool loadDesignDb(const QString& file, oa::OaDatabase& database, QString& error)
{
    if (!database.load(file)) {
        error = database.error();
        return false;
    }
    try {
        database.decode(designDecodeKinds());
    } catch (const oa::OaError& e) {
        error = e.message();
        return false;
    }
    return true;
}

bool loadViewDesign(const QString& libDir, const QString& cell, const QString& view, oa::OaDatabase& database,
                    QString& error)
{
    const QString file = OaLibFs::viewFile(libDir, cell, view);
    if (file.isEmpty()) {
        error = QObject::tr("can not open design");
        return false;
    }
    return loadDesignDb(file, database, error);
}

// A view without a file yields an empty path, which is passed on unchecked because the callee
// clears the lists before it gives up on it.
void designDefaultParams(const QString& libPath, const QString& cell, const QString& view, QStringList* names,
                         QStringList* types, QStringList* values)
{
    designFileDefaultParams(OaLibFs::viewFile(libPath, cell, view), names, types, values);
}

void designFileDefaultParams(const QString& file, QStringList* names, QStringList* types, QStringList* values)
{
    if (!names || !types || !values)
        return;
    // Cleared before the load, so a failure leaves empty lists and not the values of an earlier
    // call. If one of the pointers is null, none of the lists is touched.
    names->clear();
    types->clear();
    values->clear();
    oa::OaDatabase database;
    QString error;
    if (file.isEmpty() || !loadDesignDb(file, database, error))
        return;
    for (const oa::ParamRecord& param : database.params()) {
        const QString& name = database.text(param.name);
        if (param.ownerType != oa::kNoRef || name.isEmpty())
            continue; // only the design's own parameters are its defaults
        // The three lists grow together, so one index serves name, type and value.
        names->append(name);
        types->append(paramTypeName(param.subType));
        values->append(paramValueForPlugin(param.subType, database.text(param.value)));
    }
}

void mergeInstHeaderParams(const oa::OaDatabase& database, unsigned headerIndex, QStringList* names, QStringList* types,
                           QStringList* values)
{
    mergeInstHeaderParams(database.params(), database.texts(), headerIndex, names, types, values);
}

// With names w, l and values 1, 2, a header that sets l to 5 and m to 3 leaves w, l, m with 1, 5,
// 3. Existing entries keep their place, which matters to whoever hashes the lists afterwards.
void mergeInstHeaderParams(const QList<oa::ParamRecord>& params, const oa::RecordTexts& texts, unsigned headerIndex,
                           QStringList* names, QStringList* types, QStringList* values)
{
    constexpr quint32 instHeaderOwner = 16;
    // Id 0 must be caught here, since subtracting 1 from it below would wrap round to a row number
    // of all ones.
    if (headerIndex == 0 || headerIndex == oa::kNoRef || !names || !types || !values)
        return;
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < names->size(); ++i)
        position.insert(names->at(i), i);
    // Parameters refer to their header by row, counted from 0.
    const quint32 headerRow = headerIndex - 1;
    for (const oa::ParamRecord& param : params) {
        const QString& name = texts.text(param.name);
        if (param.ownerType != instHeaderOwner || name.isEmpty() || param.ownerIndex != headerRow)
            continue;
        const QString type = paramTypeName(param.subType);
        const QString value = paramValueForPlugin(param.subType, texts.text(param.value));
        const auto known = position.constFind(name);
        if (known != position.cend()) {
            // The caller's lists may differ in length, so a slot is overwritten only where it
            // exists.
            if (*known < values->size())
                (*values)[*known] = value;
            if (*known < types->size())
                (*types)[*known] = type;
            continue;
        }
        // The size before the append is the index the new name is about to take. Recording it
        // makes a second record of the same name overwrite the entry and not add another.
        position.insert(name, names->size());
        names->append(name);
        types->append(type);
        values->append(value);
    }
}

PcellVariant externalPcellVariant(const QString& lib, const QString& cell, const QString& view, const QString& libPath,
                                  const QStringList& requestedNames, const QStringList& requestedValues,
                                  const oa::OaDatabase* design)
{
    PcellVariant variant;
    variant.evaluator = design ? pcellEvaluatorName(*design) : pcellEvaluatorName(libPath, cell, view);
    // A view without an external evaluator returns with an empty cellName, which is how callers
    // tell it from a variant; the evaluator name found, if there was one, is still filled in.
    if (!isExternalPcellEvaluator(variant.evaluator))
        return variant;
    // The defaults are read from the view's file even when `design` is given; that argument only
    // spares the evaluator lookup a load.
    designDefaultParams(libPath, cell, view, &variant.names, &variant.types, &variant.values);
    // Requested values go into the design's own order, so that the same
    // settings name the same variant whatever order they came in.
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < variant.names.size(); ++i)
        position.insert(variant.names[i], i);
    for (qsizetype i = 0; i < requestedNames.size(); ++i) {
        // value() gives an empty string past the end of the list, so more names than values is
        // allowed.
        const QString value = requestedValues.value(i);
        const auto known = position.constFind(requestedNames[i]);
        if (known != position.cend()) {
            // Only the value changes; the type stays that of the default. Defaults w=1, l=2 with a
            // request of m=7, l=5 are hashed as "w=1;l=5;m=7;".
            variant.values[*known] = value;
            continue;
        }
        position.insert(requestedNames[i], variant.names.size());
        variant.names << requestedNames[i];
        variant.types << QStringLiteral("string");
        variant.values << value;
    }
    // A variant without parameters still needs a hash to differ from the cell.
    if (variant.names.isEmpty()) {
        // With empty lists toParametricCellName would add no hash, and a layout variant would get
        // the plain cell's own name.
        variant.names << QStringLiteral("_oadirect");
        variant.types << QStringLiteral("string");
        variant.values << QStringLiteral("1");
    }
    // The library is passed as its own top library, so the name never carries a "~" library part;
    // a view other than layout still shows.
    variant.cellName = toParametricCellName(cell, view, lib, lib, variant.names, variant.values);
    return variant;
}

// The prefix test is case-sensitive, and an empty name fails it, so a view that names no evaluator
// counts as not external.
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
    // Quotes come off first, so a quoted boolean is judged by its bare text. Booleans are reduced
    // to true or false, so different spellings of one setting do not lead to different hashes.
    const QString text = stripParamQuotes(value);
    if (code == 5)
        return isTrueText(text) ? QStringLiteral("true") : QStringLiteral("false");
    return text;
}

} // namespace OaReaderCommon
