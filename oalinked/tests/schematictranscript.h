#pragma once

#include <QList>
#include <QPolygon>
#include <QString>
#include <QStringList>

// Reading the transcripts of a schematic read and of a netlist, and the
// comparison of the linked plug-in's with the native plug-in's: what is left
// of each once the differences the two readers are meant to make are taken
// out (the table of them is in the source, in one place).
namespace schematictranscript {

enum class Reader { Linked, Native };

// Every item of a schematic transcript (a signal with the data signals that
// belong to it), written in the form both readers share, sorted; the items
// and data one reader alone is meant to send are left out.
QStringList comparable(const QStringList& sent, Reader reader);

// The figures and texts the linked plug-in sends with a colour of their own
// (from their "color" property), each in its comparable form and its colour;
// and the same of every native figure, for the linked ones to be found among.
QStringList ownColours(const QStringList& sent, Reader reader);

// The end points of every arc, which the two readers round each their own
// way: compared within a unit.
QList<QPolygon> arcEnds(const QStringList& sent, Reader reader);

// A netlist's nodes (name, number, external) and devices (name, terminals,
// their nodes) in order, the linked terminal names of bus bits in angle
// brackets; cells and parameters left out.
QStringList netlistConnections(const QStringList& sent, Reader reader);

// The lines of two sorted lists that the other lacks, "linked:" or
// "native:" before each; empty when the lists are equal.
QString differences(const QStringList& linked, const QStringList& native);

} // namespace schematictranscript
