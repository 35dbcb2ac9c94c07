/*
 * Builds a small design image in memory whose section 8 holds eight zero bytes followed by three
 * padded strings.
 */
#include "pcelldesigns.h"

#include "oaimagebuilder.h"

#include <QList>

namespace {

// Length-prefixed texts, each padded to 4 bytes, as a pcell section stores them.
QByteArray stringRecords(const oatest::OaImageBuilder& b, const QList<QByteArray>& texts)
{
    QByteArray out;
    for (const QByteArray& t : texts) {
        out += b.u4(quint32(t.size())) + t;
        // "pkg:mylib.cells" takes 4 + 15 = 19 bytes, so one zero follows; the outer remainder adds
        // none when the size already fits.
        out.append(QByteArray((4 - out.size() % 4) % 4, '\0'));
    }
    return out;
}

} // namespace

QByteArray pyCellDesign(const QString& cell)
{
    oatest::OaImageBuilder b;
    b.addStrings({cell, QStringLiteral("cnPcellProxy")});
    b.addSection(8, QByteArray(8, '\0') + stringRecords(b, {"pkg:mylib.cells", "mylib.cells.Inverter", "tech45"}));
    return b.build();
}
