// Writes the built sample images (both byte orders, uncompressed and both
// compression schemes, the table fixtures and the shape and design fixtures)
// into a folder, as seeds beside the real files.

#include "layoutfixture.h"
#include "tableimages.h"
#include "testimages.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: oacodec_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QList<QByteArray> images;
    for (bool opposite : {false, true}) {
        for (auto scheme : {oatest::Compression::None, oatest::Compression::WholeDatabase, oatest::Compression::PerMember})
            images.append(oatest::sampleDesign(opposite).build(scheme, 64));
        images.append(oatest::sampleTableDesign(opposite).build());
        images.append(oatest::sampleTableTech(opposite).build());
    }
    images.append(oatest::richLayoutImage());
    images.append(oatest::richDesignImage());
    for (qsizetype n = 0; n < images.size(); ++n) {
        QFile file(dir.filePath(QStringLiteral("sample-%1.oa").arg(n)));
        if (!file.open(QIODevice::WriteOnly) || file.write(images[n]) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
