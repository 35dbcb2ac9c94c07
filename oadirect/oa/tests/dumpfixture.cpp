/*
 * Gives tests a loaded database to fill by hand and cuts its dump into two parts. The constructor
 * loads a small image and marks decoding as done; a test then fills db and calls tableBlock or
 * geometrySections. Each call makes a new dump, so changes to db in between show up.
 */
#include "dumpfixture.h"

#include "oadumpsections.h"
#include "testimages.h"

#include <algorithm>
#include <utility>

namespace oatest {

DumpFixture::DumpFixture(quint16 dbType, const QList<quint32>& tableTypes)
{
    OaImageBuilder b;
    b.dbType = dbType;
    b.addStrings({QStringLiteral("x")});
    quint64 dataId = 0x100;
    for (quint32 type : tableTypes)
        b.addObjectTable(dataId++, type, {b.countColumn(2, 2), b.countColumn(3, 2), {768, indexColumn({1, 2})}});
    db.loadData(b.build(), QStringLiteral("fixture.oa"));
    // Set before any dump, so that the image's own rows are not decoded into the lists a test
    // fills.
    db.shapesDecoded = db.designDecoded = db.tablesDecoded = db.connectivityDecoded = true;
    db.ciranovaTried = db.skillTried = true;
}

namespace {

const QString kSeparator = QString(64, QLatin1Char('-')) + QLatin1Char('\n');

// The dump without its final empty line, and where the instance and shape
// sections begin in it (its end without them).
std::pair<QString, qsizetype> dumpWithGeometryStart(oa::OaDatabasePrivate& db, bool tables)
{
    QString text;
    QTextStream out(&text);
    oa::DumpOptions options;
    options.includeTables = tables;
    oa::dumpAll(db, out, options);
    out.flush();
    text.chop(1);
    qsizetype start = text.size();
    for (const char* heading : {"InstHeader + Inst : ", "Shape : "}) {
        // Searching with the separator keeps the same words inside other text from matching.
        // Either section may be absent, so the earliest one found wins.
        const qsizetype at = text.indexOf(kSeparator + QLatin1String(heading));
        if (at >= 0)
            start = std::min(start, at);
    }
    return {text, start};
}

} // namespace

QString DumpFixture::tableBlock()
{
    const auto [text, geometry] = dumpWithGeometryStart(db, true);
    const qsizetype block = text.indexOf(QLatin1String("Object table blocks\n"));
    return text.mid(block, geometry - block);
}

QString DumpFixture::geometrySections()
{
    const auto [text, geometry] = dumpWithGeometryStart(db, false);
    return text.mid(geometry);
}

} // namespace oatest
