#pragma once

#include "oanativepluginmain.h"
#include "oawriterecords.h"
#include "signalrecorder.h"
#include "testdirs.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Scratch libraries of designs written by the codec's writer, defined in a
// scratch lib.defs (write them before the plug-in first reads lib.defs).
class LayoutLibraries {
public:
    // Creates library `lib` and defines it.
    QString addLibrary(const QString& lib);
    QString dir(const QString& lib) const { return scope.path(lib); }
    QString viewFile(const QString& lib, const QString& cell, const QString& view,
                     const QString& file = QStringLiteral("layout.oa")) const;
    void writeDesign(const QString& lib, const QString& cell, const QString& view,
                     const QList<oa::WriteShapeRecord>& shapes, const QList<oa::WriteInstRecord>& instances = {},
                     const oa::WriteConnectivity& connectivity = {});
    void writeBytes(const QString& path, const QByteArray& bytes);

    ScopedHome scope;

private:
    QString m_defs;
};

// Records.
oa::WriteShapeRecord boxRecord(int layer, int purpose, oa::ObjBox box);
oa::WriteInstRecord instRecord(const QString& lib, const QString& cell, const QString& name, oa::ObjPoint origin = {},
                               const QString& view = QStringLiteral("layout"));

// Korvane's side of a read: every signal in a transcript, and the cells it
// holds, from which it answers existCell during the emission (a pcell it is
// told to evaluate it holds from then on).
class Korvane {
public:
    Korvane();
    // One line per signal.
    QString transcript() const;
    void clear() { recorder.clear(); }

    oaNativePlugInMain plugin;
    kvhost::SignalRecorder recorder;
    QSet<QString> cells;
};

// The reader's temporary paths and library directories as placeholders, so
// that transcripts can be compared with golden files.
QString withoutPaths(QString text, const LayoutLibraries& libraries);
