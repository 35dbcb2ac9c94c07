#pragma once

#include <QByteArray>
#include <QString>

// A layout design of `cell` that is a Python pcell's proxy: its pcell section
// names the evaluator "pkg:mylib.cells", class mylib.cells.Inverter and
// technology tech45. Made by the codec's test image builder.
QByteArray pyCellDesign(const QString& cell);
