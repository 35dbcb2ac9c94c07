#pragma once

#include <QString>
#include <QStringList>

// Every property of a data.dm as the reader lists it, one line each: name,
// type (with the application type of an application value), value text and
// the name of its owner ("design" for the design's own). A file that does not
// load gives its error as the only line.
QStringList dmPropertyLines(const QString& path);
