#pragma once

#include "oakeptfiles.h"
#include "oamasterkey.h"
#include "oastdvia.h"
#include "oastrings.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPolygon>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class OaDirectSink;
struct OaHostSettings;

namespace oa {
class OaDatabase;
struct PinRecord;
class RecordTexts;
class ShapeView;
struct TechNameRecord;
struct TechPhysicalLayerRecord;
struct TermRecord;
} // namespace oa

// A failure that ends a layout read; its text is what Korvane is told.
struct OaReadError {
    QString message;
};

// The layout reader. It reads through the native reader and sends what it
// reads to Korvane through the plug-in's sink, whose settings it follows. One
// is made for each read: it owns what the read has looked up, so a read
// starts with nothing cached but what the plug-in keeps of library files
// from read to read while they are unchanged (OaKeptFiles).
//
// A read sends the top cell and, nested just before the first reference to
// it, every master Korvane does not hold yet (asked through existCell).
class OaCellReader {
public:
    OaCellReader(OaDirectSink& sink, OaKeptFiles& keptFiles);
    ~OaCellReader();

    // Sends the technology's layer names as Korvane's layer map, from the
    // library's tech.db or, without one, from the tech.db of the library its
    // data.dm names as "techLibName"; without a technology, a note says that
    // layers are mapped by number.
    void readLayerMap(const QString& libDir, const QString& libName);
    // Switches Korvane's layers, names them and sends the layer map and the
    // technology layer stack from the library's own tech.db. Empty on
    // success, else what went wrong (and nothing is sent).
    QString importLayer(const QString& libDir, int layerCount, bool mapOnly);
    // What importLayer sends, from the technology's records.
    void sendTechnology(const QList<oa::TechNameRecord>& names, const QList<oa::TechPhysicalLayerRecord>& physical,
                        int layerCount, bool mapOnly);

    // Reads a layout view with its masters; returns the top cell's name. A
    // view that is a pcell whose evaluator lies outside the plug-in is left to
    // Korvane (openExternalPcell) with the requested parameters. Throws
    // OaReadError when the library, the view or a design file cannot be read,
    // oa::OaError when a design is malformed (what was sent stays sent).
    QString openLayout(const QString& lib, const QString& cell, const QString& view, const QString& libPath,
                       const QStringList& names = {}, const QStringList& values = {});
    // When the view is a pcell whose evaluator lies outside the plug-in, tells
    // Korvane what to evaluate (pcellPluginMissing, then existCell) and
    // returns the variant's cell name; otherwise returns an empty text.
    // `design` is the view's file when already loaded.
    QString openExternalPcell(const QString& lib, const QString& cell, const QString& view, const QString& libPath,
                              const QStringList& names, const QStringList& values,
                              const oa::OaDatabase* design = nullptr);
    // Sends one design file as one cell (with its masters) and returns the
    // cell's name; a cell already being sent is only asked for (existCell).
    QString loadDesign(const QString& file, const QString& lib, const QString& cell, const QString& view,
                       const QString& libPath, const QString& topLib);
    // Korvane's name of a cell: cell, "_" view unless layout, "~" lib unless
    // the top library.
    static QString makeCellName(const QString& cell, const QString& view, const QString& lib, const QString& topLib);
    // The directory of a master's library; an empty name is the current one.
    QString libPathForLib(const QString& libName, const QString& currentLibPath);

    // The sending steps of one cell.
    void sendShape(const oa::ShapeView& shape);
    void loadBlockProps(const oa::OaDatabase& database);
    // `texts` are the terminals' texts, those of the lists they come from.
    void sendPins(const QList<oa::PinRecord>& pins, const QList<oa::TermRecord>& terms, const oa::RecordTexts& texts);
    void loadPrBoundary(const oa::OaDatabase& database);
    void loadInstances(const oa::OaDatabase& database, const QString& libPath, const QString& topLib);
    void reportMissingLibrary(const QString& lib);
    void loadVias(const oa::OaDatabase& database, const QString& libPath, const QString& topLib);
    // Makes sure Korvane holds the cell of a standard via; returns its name.
    QString loadStdViaCell(const OaStdVia::ResolvedStdVia& via, const QString& topLib);
    // Sends an array that Korvane cannot place as one as single references.
    void addArrayCellRefs(const QString& cell, const QPoint& origin, const QString& trans, const QString& instName,
                          int dx, int dy, int columns, int rows);

    // A view's own pcell parameters as Korvane's parameter dialog takes them.
    void getParameter(const QString& libPath, const QString& cell, const QString& view, QStringList* names,
                      QStringList* types, QStringList* values);
    // The text dump of a view's primary file (its load error when it does
    // not load; empty without one).
    QString viewDump(const QString& libPath, const QString& cell, const QString& view);

private:
    // A master as instances and custom vias name it, looked up once a read.
    struct Master {
        QString libPath; // empty: the library is not found
        bool missingLibraryReported = false; // its placements need not ask again
        QString file;    // empty: the view has no primary file
        QString evaluator;
        bool evaluatorKnown = false;
        // Loaded to find its evaluator, when that was not kept; handed to the
        // read that sends it.
        std::shared_ptr<oa::OaDatabase> loaded;
        bool defaultsRead = false;
        OaKeptFiles::PcellDefaults defaults; // an external pcell's
    };
    struct Units {
        double user = 0;
        double meters = 0;
    };

    void sendLayerStack(const QList<oa::TechPhysicalLayerRecord>& physical);
    // sendShape() for the shapes other than rectangles, and its report of a
    // shape not decoded: apart, so that a rectangle, what most layouts are
    // made of, is sent without the frame that the other kinds need.
    void sendDrawnShape(const oa::ShapeView& shape, int layer, int datatype);
    Q_DECL_COLD_FUNCTION void reportUndecodedShape(const QString& decodeError);
    int clampLayer(quint32 layer) const;
    int clampDatatype(quint32 datatype) const;
    Units unitsOf(const QString& libPath, const QString& view);
    const oa::OaDatabase* technologyOf(const QString& libPath);
    // A technology as designs use it: the database itself first, then the
    // technologies it references (one without layers of its own takes its
    // layers and via definitions there), as far as lib.defs defines them
    // with a tech.db that loads; the others by name in `missing`.
    struct TechnologyChain {
        QList<const oa::OaDatabase*> databases;
        QStringList missing;
    };
    TechnologyChain technologyChain(const oa::OaDatabase* technology);
    // The technology a library's designs use: its own tech.db, else that of
    // the library its data.dm names as "techLibName" (missing when lib.defs
    // does not define it with a tech.db that loads), with its references.
    // Found once a read for each library (a copy: a nested read may add more).
    TechnologyChain libraryTechnology(const QString& libPath);
    TechnologyChain findLibraryTechnology(const QString& libPath);
    // The library a library's data.dm names as "techLibName", or empty; asked
    // once a read for each library.
    QString techLibNameOf(const QString& libDir);
    // "referenced technology not found", once a read for each technology,
    // with the name of the library at `libPath`.
    void reportMissingTechnologies(const QString& libPath, const QStringList& missing);
    // A tech.db file as the kept files give it, asked once a read; null
    // when it does not load, with the reason in *error.
    const oa::OaDatabase* technologyFile(const QString& file, QString* error = nullptr);
    // OaLibFs::viewFile with the master.tag files kept.
    QString viewFile(const QString& libPath, const QString& cell, const QString& view);
    Master& masterOf(const QString& libName, const QString& cell, const QString& view, const QString& libPath,
                     bool withEvaluator);
    QString sendDesign(std::shared_ptr<oa::OaDatabase> database, const QString& file, const QString& lib,
                       const QString& cell, const QString& view, const QString& libPath, const QString& topLib);
    bool askExists(const QString& name);

    OaDirectSink& sink;
    OaKeptFiles& keptFiles;
    // The sink's settings, held rather than asked for: a layout read clamps
    // the layer of every shape by them. Korvane's changes still show.
    const OaHostSettings& settings;
    QSet<QString> cellsInProgress;
    QSet<QString> reportedMissingLibraries;
    QSet<QString> reportedMissingTechnologies;

    // What one read has already looked up: each library's units, technology
    // chain and named technology library, each master's file, evaluator and defaults. Files do not
    // change during a read, so this only saves looking them up again.
    QHash<QString, Units> unitsCache;
    QHash<QString, OaKeptFiles::Technology> techCache; // by file
    QHash<QString, TechnologyChain> technologyByLibrary; // by library directory
    QHash<QString, QString> libPathCache;
    QHash<QString, QString> techLibNameCache; // by library directory
    QHash<OaMasterKey, std::shared_ptr<Master>> masterCache; // shared: a master stays where it is as others join
    OaStdVia::StdViaNames stdViaNames;
    // The block every path and polygon is sent in, reused from shape to shape.
    QPolygon outline;
    // Where the shapes' texts and the instances' names are made: Korvane
    // keeps a cell's together, so they need not take an allocation each.
    oa::TextBlocks sentTexts;
};
