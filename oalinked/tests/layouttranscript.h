#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Reading the transcript of a layout read: the tree of cells Korvane
// received, and the comparison of the linked plug-in's transcript with the
// native one's.
namespace layouttranscript {

// One signal line: its name and its arguments as written.
struct Signal {
    QString name;
    QStringList args;
};
Signal parse(const QString& line);
// A quoted argument's text.
QString unquoted(const QString& arg);
// A name the kit gives in its native name space (bits and ranges in square
// brackets, d[3]) written as Korvane writes it (d<3>).
QString withAngleBrackets(QString kitName);

// What Korvane can check of any read: every addCell is ended, no cell is
// sent twice, and every placement names a cell Korvane has (received
// before, or being received) or a pcell it was asked to evaluate.
struct CellTree {
    QStringList problems;
    int cells = 0;
    int shapes = 0;
    int placements = 0;
    QMap<QString, int> reports; // by message
};
CellTree checkCellTree(const QStringList& transcript);

// The first difference between the linked plug-in's and the native
// plug-in's transcript of one view that is not one of the differences the
// two plug-ins are specified to make (each named where it is taken out);
// empty when there is none.
QString unexpectedDifference(const QStringList& linked, const QStringList& native);

} // namespace layouttranscript
