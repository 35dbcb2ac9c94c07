#pragma once

// The database files of the real corpus, found by their magic number.

#include <QString>
#include <QStringList>

namespace oatest {

struct CorpusFile {
    QString path;
    QString kind; // layout, schematic, symbol, tech, dm, backup, other
    qint64 size;
};

QList<CorpusFile> corpusDatabases(const QString& corpusDir);

} // namespace oatest
