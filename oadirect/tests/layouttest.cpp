/*
 * Builds scratch libraries on disk and plays the host while the plug-in reads them. A test first
 * adds libraries, which rewrites lib.defs, then fills them with designs or raw bytes at paths
 * built from library, cell and view. The host side records the plug-in's signals, collects cell
 * names from two of them and answers existCell from that set. Transcripts then have the scratch
 * directory masked, so they do not change from run to run.
 */
#include "layouttest.h"

#include "oawritedatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

QString LayoutLibraries::addLibrary(const QString& lib)
{
    makeLibrary(dir(lib));
    m_defs += QStringLiteral("DEFINE %1 %2\n").arg(lib, dir(lib));
    // m_defs keeps the lines of the libraries added so far, because the file is written whole each
    // time.
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), m_defs);
    return dir(lib);
}

QString LayoutLibraries::viewFile(const QString& lib, const QString& cell, const QString& view, const QString& file) const
{
    return QStringLiteral("%1/%2/%3/%4").arg(dir(lib), cell, view, file);
}

void LayoutLibraries::writeDesign(const QString& lib, const QString& cell, const QString& view,
                                  const QList<oa::WriteShapeRecord>& shapes, const QList<oa::WriteInstRecord>& instances,
                                  const oa::WriteConnectivity& connectivity)
{
    oa::OaWriteDatabase writer;
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(writer.saveLayoutDesignWithShapes(viewFile(lib, cell, view), cell, shapes, instances, connectivity))
        << writer.error().toStdString();
}

void LayoutLibraries::writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

oa::WriteShapeRecord boxRecord(int layer, int purpose, oa::ObjBox box)
{
    oa::WriteShapeRecord record;
    record.layer = layer;
    record.purpose = purpose;
    record.bbox = box;
    return record;
}

oa::WriteInstRecord instRecord(const QString& lib, const QString& cell, const QString& name, oa::ObjPoint origin,
                               const QString& view)
{
    oa::WriteInstRecord record;
    record.name = name;
    record.library = lib;
    record.cell = cell;
    record.view = view;
    record.origin = origin;
    return record;
}

Korvane::Korvane()
{
    recorder.attach(&plugin);
    recorder.onSignal(QStringLiteral("addCell"), [this](const QVariantList& args) { cells.insert(args.value(0).toString()); });
    recorder.onSignal(QStringLiteral("pcellPluginMissing"),
                      [this](const QVariantList& args) { cells.insert(args.value(0).toString()); });
    // The answer goes back through setBool while the signal is being handled, so a cell counts as
    // existing only if it was announced earlier.
    recorder.onSignal(QStringLiteral("existCell"),
                      [this](const QVariantList& args) { plugin.setBool(cells.contains(args.value(0).toString())); });
}

QString Korvane::transcript() const
{
    QString text;
    for (const QString& line : recorder.transcript())
        text += line + QLatin1Char('\n');
    return text;
}

QString withoutPaths(QString text, const LayoutLibraries& libraries)
{
    // cleanPath drops the trailing "/.", without which the prefix would not match the paths in the
    // text.
    return text.replace(QDir::cleanPath(libraries.scope.path(QStringLiteral("."))), QStringLiteral("<dir>"));
}
