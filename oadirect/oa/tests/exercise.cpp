#include "exercise.h"

#include "oadatabase.h"

namespace oatest {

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
    return QString();
}

} // namespace oatest
