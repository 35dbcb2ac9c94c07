#pragma once

// The database files of the real corpus, found by their magic number.

#include <QString>
#include <QStringList>

namespace oatest {

struct CorpusFile {
    QString path;
    QString kind; // layout, schematic, symbol, tech, dm, backup, other
    qint64 size;

    // A layout, schematic or symbol.
    bool isDesign() const
    {
        return kind == QLatin1String("layout") || kind == QLatin1String("schematic") || kind == QLatin1String("symbol");
    }
};

QList<CorpusFile> corpusDatabases(const QString& corpusDir);

} // namespace oatest
