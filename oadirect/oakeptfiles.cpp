/*
 * Answers questions about library files from hash tables, reading a file again only when its stamp
 * no longer fits. The public lookups all go through keptOrRead, each with its own table and a
 * lambda that does the reading. A file that technology, techLibName or pcellEvaluator cannot load
 * yields an ordinary value, which is kept under the same rule, so it is not tried again until it
 * changes.
 */
#include "oakeptfiles.h"

#include "oadatabase.h"
#include "oaerror.h"
#include "oalibfs.h"
#include "oareadercommon.h"

#include <QDateTime>

template <class Value, class Read>
Value OaKeptFiles::keptOrRead(QHash<QString, Kept<Value>>& kept, const QString& file, Read&& read)
{
    const std::optional<OaFileStamp> before = OaFileStamp::of(file);
    if (before) {
        const auto found = kept.constFind(file);
        if (found != kept.cend() && found->stamp == *before)
            return found->value;
    }
    // Taken before the read, so that the time a long read takes cannot make a fresh stamp look
    // settled.
    const qint64 started = now();
    Value value = read(file);
    // A second stamp shows whether the file changed during the read. If it did, or is absent or
    // too fresh, the value is still returned, but an older entry for the file goes.
    const std::optional<OaFileStamp> after = OaFileStamp::of(file);
    if (before && after == before && before->settledAt(started))
        kept.insert(file, {*before, value});
    else
        kept.remove(file);
    return value;
}

qint64 OaKeptFiles::now() const
{
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

OaKeptFiles::Technology OaKeptFiles::technology(const QString& file)
{
    return keptOrRead(technologies, file, [](const QString& path) {
        auto database = std::make_shared<oa::OaDatabase>();
        QString error;
        try {
            if (database->load(path))
                database->decode(OaReaderCommon::techDecodeKinds());
            else
                error = database->error();
        } catch (const oa::OaError& e) {
            error = e.message();
        }
        // A technology we cannot read counts as none.
        return error.isEmpty() ? Technology{std::move(database), QString()} : Technology{nullptr, error};
    });
}

QString OaKeptFiles::techLibName(const QString& dataDm)
{
    return keptOrRead(techLibNames, dataDm, [](const QString& path) {
        QHash<QString, QString> props;
        QString ignored;
        OaReaderCommon::loadDmProps(path, props, ignored);
        QString named = props.value(QStringLiteral("techLibName")).trimmed();
        // Blanks are trimmed outside the quotes first and inside them after, so the name comes out
        // bare either way.
        if (named.size() > 1 && named.startsWith(QLatin1Char('"')) && named.endsWith(QLatin1Char('"')))
            named = named.mid(1, named.size() - 2).trimmed();
        return named;
    });
}

QString OaKeptFiles::pcellEvaluator(const QString& file, std::shared_ptr<oa::OaDatabase>* loaded)
{
    return keptOrRead(pcellEvaluators, file, [loaded](const QString& path) {
        auto database = std::make_shared<oa::OaDatabase>();
        if (!database->load(path))
            return QString();
        *loaded = database;
        return OaReaderCommon::pcellEvaluatorName(*database);
    });
}

OaKeptFiles::PcellDefaults OaKeptFiles::pcellDefaults(const QString& file)
{
    return keptOrRead(pcellDefaultParams, file, [](const QString& path) {
        PcellDefaults defaults;
        OaReaderCommon::designFileDefaultParams(path, &defaults.names, &defaults.types, &defaults.values);
        return defaults;
    });
}

std::optional<QString> OaKeptFiles::masterTagName(const QString& viewDir)
{
    // The table goes by the tag file's path, so its stamp is the one watched, while the reading
    // itself starts from the view directory.
    return keptOrRead(masterTags, viewDir + QLatin1String("/master.tag"),
                      [&viewDir](const QString&) { return OaLibFs::masterTagName(viewDir); });
}
