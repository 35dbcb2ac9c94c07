#include "exercise.h"

#include "connectivitycompare.h"
#include "oadatabase.h"

#include <QStringList>

namespace oatest {

namespace {

// The nets and instance terminals of the image decoded as a layout read
// leaves them must be those of `whole`, the same image with every table
// decoded at once, wherever both decode.
void checkConnectivityDecodedLater(const QByteArray& image, const oa::OaDatabase& whole)
{
    oa::OaDatabase later;
    if (!later.loadData(image, QStringLiteral("fuzz.oa")))
        qFatal("an image loaded once does not load again");
    QStringList differences;
    try {
        differences = connectivityDecodedLaterDifferences(whole, later);
    } catch (const oa::OaError&) {
        return; // either decode may reject a damaged table
    }
    if (!differences.isEmpty())
        qFatal("connectivity decoded later differs: %s", qPrintable(differences.join(QStringLiteral("; "))));
}

} // namespace

QString exerciseDatabase(const QByteArray& image)
{
    oa::OaDatabase db;
    if (!db.loadData(image, QStringLiteral("fuzz.oa")))
        return db.error().isEmpty() ? QStringLiteral("<load failed without a message>") : db.error();
    // The dump first, on a database nothing has decoded yet: it starts every
    // decode itself and must contain their failures (it never throws).
    oa::DumpOptions options;
    options.includeToc = true;
    options.includeTables = true;
    options.includeStrings = true;
    db.dumpText(options);
    db.pcellEvaluatorName();
    db.pcellPythonClass();
    try {
        db.decode(oa::TableKinds(0xFFFFF));
        unsigned int dbu = 0;
        unsigned char unit = 0;
        db.techDbuForViewType(QStringLiteral("maskLayout"), &dbu, &unit);
        db.findStdViaDef(QStringLiteral("M1_M2"));
        db.hasPrBoundary();
    } catch (const oa::OaError&) {
        // Decoders may reject a damaged table; the caller catches that.
    }
    checkConnectivityDecodedLater(image, db);
    return QString();
}

} // namespace oatest
