#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class OaDirectSink;

namespace oa {
class OaDatabase;
class ShapeView;
} // namespace oa

// The component reader: what Korvane needs to build a device from a cell of
// a library directory, sent as compData texts and comp... signals: the texts
// Korvane stored on the cell, its CDF text, the rule binding it to its layout
// view with the layout's parameters, global nets and instance name prefix,
// its data sheets, the reference to its schematic, and the symbol's drawing
// with its ports and labels.
class OaComponentReader {
public:
    explicit OaComponentReader(OaDirectSink& sink);

    // Reads the device (cell, or view@cell) of a library directory; empty on
    // success, else why not (a data.dm that exists and cannot be read).
    QString loadComponent(const QString& device, const QString& lib, const QString& libPath);
    // One "file:" text per data sheet of the cell.
    void scanDataSheetFiles(const QString& libPath, const QString& cell);
    // The symbol's drawing, ports, global ports and label texts.
    void loadSymbolView(const QString& device, const QString& cell, const oa::OaDatabase& design,
                        const QStringList& globalNets);

    // A label of the symbol in Korvane's variables: [@name] forms become
    // $name, [@name:format] the format with % replaced by $name.
    static QString transformEvalLabel(QString text, const QString& cell);

private:
    // The layout view's texts; its global nets are added to `globalNets`.
    void loadLayoutView(const QString& lib, const QString& cell, const QString& libPath, QStringList& globalNets);
    void emitPinPort(const oa::OaDatabase& design, const oa::ShapeView& shape, const QHash<unsigned, unsigned char>& sigTypes,
                     const QHash<unsigned, unsigned char>& termTypes, QSet<QString>& placed);
    void emitTextShape(const oa::ShapeView& shape, const QString& color);
    void emitEvalText(const oa::ShapeView& shape, const QString& color, bool colorDiffers, const QString& cell,
                      const QString& text);

    OaDirectSink& sink;
};
