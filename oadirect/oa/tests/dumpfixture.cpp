#include "dumpfixture.h"

#include "oadumpsections.h"
#include "testimages.h"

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
    db.shapesDecoded = db.designDecoded = db.tablesDecoded = true;
}

QString DumpFixture::tableBlock()
{
    QString text;
    QTextStream out(&text);
    oa::DumpOptions options;
    options.includeTables = true;
    oa::dumpAll(db, out, options);
    out.flush();
    // The block ends where the instance and shape sections or, without them,
    // the dump's final empty line begin.
    text.chop(1);
    text = text.mid(text.indexOf(QLatin1String("Object table blocks\n")));
    const QString separator = QString(64, QLatin1Char('-')) + QLatin1Char('\n');
    for (const char* next : {"InstHeader + Inst : ", "Shape : "}) {
        const qsizetype at = text.indexOf(separator + QLatin1String(next));
        if (at >= 0)
            text.truncate(at);
    }
    return text;
}

} // namespace oatest
