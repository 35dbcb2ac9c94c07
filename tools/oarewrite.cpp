// oarewrite: reads a design with the native reader and writes what the native
// writer carries (its shapes) to a new file.

#include "oadatabase.h"
#include "oawriteconvert.h"
#include "oawritedatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <new>

namespace {

// The cell of a view file inside a library tree (<cell>/<view>/layout.oa),
// else the file's own name.
QString cellNameOf(const QString& path)
{
    const QFileInfo info(path);
    QDir cellDir = info.absoluteDir();
    if (cellDir.cdUp() && !cellDir.dirName().isEmpty())
        return cellDir.dirName();
    return info.completeBaseName();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("oarewrite"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads an OpenAccess design and writes its shapes to a new design file."));
    parser.addHelpOption();
    const QCommandLineOption cell(QStringList{QStringLiteral("cell")},
        QStringLiteral("Cell name of the written design (default: the cell directory of IN)."), QStringLiteral("name"));
    parser.addOption(cell);
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("The design to read (layout.oa, sch.oa, ...)."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The design file to write."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        err << "oarewrite: give IN and OUT (see --help)\n";
        return 2;
    }
    const QString in = files[0];
    const QString outPath = files[1];

    oa::OaDatabase db;
    if (!db.load(in)) {
        err << "oarewrite: " << in << ": " << db.error() << '\n';
        return 1;
    }
    QList<oa::WriteShapeRecord> shapes;
    int unstorable = 0;
    int invented = 0;
    try {
        for (const oa::ShapeRecord& s : db.shapes()) {
            // Points the reader made up from a box are not the file's geometry.
            if (s.pointSource == oa::PointSource::FromBox) {
                ++invented;
                continue;
            }
            oa::WriteShapeRecord w;
            if (oa::toWriteShape(s, w))
                shapes.append(w);
            else
                ++unstorable;
        }
    } catch (const oa::OaError& e) {
        err << "oarewrite: " << in << ": " << e.message() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        err << "oarewrite: " << in << ": out of memory\n";
        return 1;
    }

    oa::OaWriteDatabase writer;
    const QString cellName = parser.isSet(cell) ? parser.value(cell) : cellNameOf(in);
    if (!writer.saveLayoutDesignWithShapes(outPath, cellName, shapes)) {
        err << "oarewrite: " << outPath << ": " << writer.error() << '\n';
        return 1;
    }
    out << "wrote " << shapes.size() << " shapes of " << cellName << " to " << outPath;
    if (unstorable)
        out << "; left out " << unstorable << " shapes of kinds the writer has no form for";
    if (invented)
        out << "; left out " << invented << " lines whose points the reader made from their box";
    out << '\n';
    return 0;
}
