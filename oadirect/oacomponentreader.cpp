/*
 * Turns one cell of a library directory into a stream of numbered texts handed to the sink.
 * loadComponent drives it: a text Korvane stored on the cell ends the load at once, otherwise the
 * CDF text, layout, data sheets, schematic reference and symbol follow in that order. The list of
 * global nets is the one result passed between steps, filled from the layout and used for the
 * symbol.
 */
#include "oacomponentreader.h"

#include "korvanetexts.h"
#include "oadatabase.h"
#include "oadirectsink.h"
#include "oalibfs.h"
#include "oareadercommon.h"

#include <QDir>
#include <QRegExp>

#include <cstdio>

OaComponentReader::OaComponentReader(OaDirectSink& sink)
    : sink(sink)
{
}

QString OaComponentReader::loadComponent(const QString& device, const QString& lib, const QString& libPath)
{
    const QString cell = KorvaneText::toCellName(device);
    // Both data.dm files are read before anything is sent: one that exists
    // and cannot be read ends the load.
    QHash<QString, QString> libProps, cellProps;
    QString error;
    if (!OaReaderCommon::loadDmProps(QDir(libPath).filePath(QStringLiteral("data.dm")), libProps, error))
        return error;
    // A cell without a directory is not an error here: cellProps stays empty and the load goes on
    // with whatever the later steps find.
    const QString cellDir = OaLibFs::cellDirPath(libPath, cell);
    if (!cellDir.isEmpty() && !OaReaderCommon::loadDmProps(QDir(cellDir).filePath(QStringLiteral("data.dm")), cellProps, error))
        return error;
    // String values come quoted from the file: Korvane gets back what it wrote.
    const QString korvaneData = OaReaderCommon::stripParamQuotes(cellProps.value(QStringLiteral("KorvaneData")));
    // The stored text stands for the whole device, so no layout, data sheet or symbol is looked at
    // once it exists.
    if (!korvaneData.isEmpty()) {
        sink.compData(korvaneData, 0);
        return {};
    }
    const QString cdfData = OaReaderCommon::stripParamQuotes(cellProps.value(QStringLiteral("cdfData")));
    if (!cdfData.isEmpty())
        sink.compData(cdfData, 1);

    // loadLayoutView has to run before loadSymbolView, which receives the names collected here.
    QStringList globalNets;
    loadLayoutView(lib, cell, libPath, globalNets);
    scanDataSheetFiles(libPath, cell);
    const bool hasSchematic = !OaLibFs::viewFile(libPath, cell, QStringLiteral("schematic")).isEmpty();
    // Sent even without a schematic, then as an empty text. For lib "a" and cell "b" with a
    // schematic it is "a|b|schematic".
    sink.compData(hasSchematic ? lib + QLatin1Char('|') + cell + QLatin1String("|schematic") : QString(), 9);

    const QString view = KorvaneText::toViewName(device);
    QString symbolFile = OaLibFs::viewFile(libPath, cell, view);
    if (symbolFile.isEmpty() && view != QLatin1String("symbol"))
        symbolFile = OaLibFs::viewFile(libPath, cell, QStringLiteral("symbol"));
    oa::OaDatabase symbol;
    // A symbol that is missing or fails to load still ends in success; its reason is not returned.
    if (!symbolFile.isEmpty() && OaReaderCommon::loadDesignDb(symbolFile, symbol, error))
        loadSymbolView(device, cell, symbol, globalNets);
    return {};
}

void OaComponentReader::loadLayoutView(const QString& lib, const QString& cell, const QString& libPath, QStringList& globalNets)
{
    const QString file = OaLibFs::viewFile(libPath, cell, QStringLiteral("layout"));
    if (file.isEmpty()) {
        sink.compData(QStringLiteral("[ignore]\n*\n"), 2);
        return;
    }
    oa::OaDatabase layout;
    QString error;
    // An unreadable layout sends neither the ignore rule nor the binding rule, and adds no global
    // nets.
    if (!OaReaderCommon::loadDesignDb(file, layout, error))
        return;
    const QString parameters = OaReaderCommon::toParameterString(layout);
    if (!parameters.isEmpty())
        sink.compData(parameters, 8);
    sink.compData(QStringLiteral("[oa]\n#condition\tlib\tcell\tview\n*\t") + lib + QLatin1Char('\t') + cell
                      + QLatin1String("\tlayout\n"),
                  2);
    const QString& globalNodes = sink.settings().globalNodes;
    // exactMatch needs the pattern to cover the whole name: "vdd.*" takes "vdd1" but not "avdd".
    const QRegExp pattern(globalNodes, Qt::CaseSensitive);
    for (const oa::NetRecord& net : layout.nets()) {
        const QString& name = layout.text(net.name);
        if (!net.inBlock || name.isEmpty())
            continue;
        if (sink.settings().debug)
            std::printf("oadirect component net %s\n", name.toUtf8().constData());
        // A net flagged global counts as it is, while one found by the pattern must also have a
        // terminal. The pattern is skipped when the setting is empty.
        const bool global = net.isGlobal
                            || (!globalNodes.isEmpty() && pattern.exactMatch(name) && OaReaderCommon::netHasTerm(layout, net));
        if (!global)
            continue;
        if (sink.settings().debug)
            std::printf("oadirect component global net %s\n", name.toUtf8().constData());
        globalNets << name;
    }
    for (const oa::PropRecord& prop : layout.props())
        if (layout.text(prop.name) == QLatin1String("instNamePrefix"))
            sink.compData(OaReaderCommon::stripParamQuotes(layout.text(prop.value)), 7);
}

void OaComponentReader::scanDataSheetFiles(const QString& libPath, const QString& cell)
{
    const QString cellDir = OaLibFs::cellDirPath(libPath, cell);
    if (cellDir.isEmpty())
        return;
    const QDir sheets(QDir(cellDir).filePath(QStringLiteral("dataSheet")));
    if (!sheets.exists())
        return;
    // Sorted by name without regard to case, so the texts go out in a repeatable order.
    for (const QFileInfo& file : sheets.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const QString name = file.fileName();
        if (name.endsWith(QLatin1String(".oa")) || name == QLatin1String("master.tag") || name == QLatin1String("snapshot.png"))
            continue;
        sink.compData(QStringLiteral("file:") + file.absoluteFilePath(), 11);
    }
}
