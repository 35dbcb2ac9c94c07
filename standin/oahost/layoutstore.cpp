/*
 * Builds a set of layout cells from the signals a plug-in sends and writes one of them back
 * through the save calls. The constructor leads every kept signal to record, and attach connects
 * the plug-in, so it has to run before the read whose cells are wanted. record keeps a stack of
 * open cells and adds each figure to the innermost one. saveLayoutCell then replays a stored cell
 * and looks up the cells it places in the same store.
 */
#include "layoutstore.h"

#include "signalrecorder.h"

#include <QRect>

namespace kvhost::oa {

namespace {

// The signals a layout read sends that Korvane keeps.
const char* const kKept[] = {"addCell",     "endCell",         "addCellNumData", "addCellData", "addCellDataInt",
                             "addCellDataFloat", "addBox",     "addPath",        "addPolygon",  "addText",
                             "addCellRef",  "addCellRefArray", "addPin",         "prBoundary",  "pcellPluginMissing"};

} // namespace

LayoutStore::LayoutStore()
    : m_recorder(std::make_unique<SignalRecorder>())
{
    m_recorder->setRecording(false);
    // A further signal needs both an entry in kKept and a branch in record. Each handler holds its
    // own copy of the name, by which record tells the signals apart, and the store's address, so
    // the store must not move while the recorder lives.
    for (const char* name : kKept) {
        const QString signal = QString::fromLatin1(name);
        m_recorder->onSignal(signal, [this, signal](const QVariantList& args) { record(signal, args); });
    }
}

// Defined here, where SignalRecorder is a complete type: the header only declares it, and
// unique_ptr cannot delete it there.
LayoutStore::~LayoutStore() = default;

void LayoutStore::attach(QObject* plugin)
{
    // Settled before the connection is made, so that the first addPin is already read the right
    // way.
    m_pinsFollowFigures = QLatin1String(plugin->metaObject()->className()) != QLatin1String("oaNativePlugInMain");
    m_recorder->attach(plugin);
}

// The pointer leads into m_cells, where a later insert may move the entries, so it is not to be
// kept across another read. An unknown name gives null and, unlike operator[], adds no entry.
const LayoutCell* LayoutStore::find(const QString& name) const
{
    const auto it = m_cells.constFind(name);
    return it == m_cells.constEnd() ? nullptr : &*it;
}

LayoutCell* LayoutStore::current()
{
    // operator[] would create a missing cell, but record puts a name into m_cells before it pushes
    // it onto m_open.
    return m_open.isEmpty() ? nullptr : &m_cells[m_open.last()];
}

// args.value gives an invalid QVariant past the end of the list, which reads as 0 or an empty
// string, so a short signal leaves defaults. With top and then inv begun, a box goes to inv; after
// one endCell the next box goes to top.
void LayoutStore::record(const QString& signal, const QVariantList& args)
{
    if (signal == QLatin1String("addCell")) {
        const QString name = args.value(0).toString();
        // Replaces the whole entry: a cell sent again starts empty, and m_order then lists its
        // name twice.
        m_cells[name] = LayoutCell{name, {}, {}, {}, {}, {}, {}, {}, {}};
        m_order << name;
        m_open << name;
        return;
    }
    // Enters neither m_order nor m_open: find knows the pcell, but names() does not gain it, and
    // the figures that follow still go to the cell that was open.
    if (signal == QLatin1String("pcellPluginMissing")) {
        LayoutCell pcell;
        pcell.name = args.value(0).toString();
        pcell.cell = args.value(1).toString();
        pcell.lib = args.value(3).toString();
        pcell.view = args.value(4).toString();
        pcell.paramNames = args.value(6).toStringList();
        pcell.paramValues = args.value(7).toStringList();
        m_cells.insert(pcell.name, pcell);
        return;
    }
    LayoutCell* cell = current();
    if (!cell)
        return;
    if (signal == QLatin1String("endCell")) {
        m_open.removeLast();
    } else if (signal == QLatin1String("addCellNumData")) {
        switch (args.value(0).toInt()) {
        case 1: cell->lib = args.value(1).toString(); break;
        case 3: cell->cell = args.value(1).toString(); break;
        case 4: cell->view = args.value(1).toString(); break;
        default: break;
        }
    } else if (signal.startsWith(QLatin1String("addCellData"))) {
        // Names and values grow together, so one index serves both lists. Nine significant digits
        // are enough to read back the same float: 0.1f is kept as 0.100000001.
        cell->paramNames << args.value(0).toString();
        cell->paramValues << (signal == QLatin1String("addCellDataFloat") ? QString::number(args.value(1).toFloat(), 'g', 9)
                                                                          : args.value(1).toString());
    } else if (signal == QLatin1String("addPin")) {
        const QString pin = args.value(0).toString();
        // A repeated name is listed once but still labels its figure: with A sent after a box and
        // again after a path, pins holds one A and both elements carry it.
        if (!cell->pins.contains(pin))
            cell->pins << pin;
        if (m_pinsFollowFigures && !cell->elements.isEmpty())
            cell->elements.last().pin = pin;
    } else if (signal == QLatin1String("prBoundary")) {
        cell->boundary = args.value(0).value<QPolygon>();
    } else if (signal == QLatin1String("addBox")) {
        LayoutElement box;
        const int left = args.value(0).toInt(), bottom = args.value(1).toInt();
        // The signal gives a corner and a size, the element keeps two corners: 10, 20, 30, 40
        // becomes (10, 20) and (40, 60).
        box.points = QPolygon{QPoint(left, bottom), QPoint(left + args.value(2).toInt(), bottom + args.value(3).toInt())};
        box.layer = args.value(4).toInt();
        box.datatype = args.value(5).toInt();
        cell->elements << box;
    } else if (signal == QLatin1String("addPath") || signal == QLatin1String("addPolygon")) {
        // Tests the type the argument really has, since toInt would also accept a text that reads
        // as a number.
        if (args.value(1).metaType().id() != QMetaType::Int)
            return; // a schematic's polygon
        LayoutElement shape;
        shape.kind = signal == QLatin1String("addPath") ? LayoutElement::Path : LayoutElement::Polygon;
        shape.points = args.value(0).value<QPolygon>();
        shape.layer = args.value(1).toInt();
        shape.datatype = args.value(2).toInt();
        shape.width = args.value(3).toInt();
        shape.caps = args.value(4).toInt();
        cell->elements << shape;
    } else if (signal == QLatin1String("addText")) {
        if (args.value(0).metaType().id() != QMetaType::QString)
            return; // a schematic's text
        LayoutElement text;
        text.kind = LayoutElement::Text;
        text.text = args.value(0).toString();
        text.origin = args.value(1).toPoint();
        text.width = args.value(2).toInt();
        text.layer = args.value(3).toInt();
        text.datatype = args.value(4).toInt();
        text.presentation = args.value(5).toInt();
        text.transform = args.value(6).toString();
        cell->elements << text;
    } else if (signal == QLatin1String("addCellRef")) {
        LayoutElement ref;
        ref.kind = LayoutElement::CellRef;
        ref.text = args.value(0).toString();
        ref.origin = args.value(1).toPoint();
        ref.transform = args.value(2).toString();
        ref.instance = args.value(3).toString();
        cell->elements << ref;
    } else if (signal == QLatin1String("addCellRefArray")) {
        LayoutElement array;
        array.kind = LayoutElement::CellRefArray;
        array.text = args.value(0).toString();
        array.origin = args.value(1).toPoint();
        array.dx = args.value(2).toInt();
        array.dy = args.value(3).toInt();
        array.columns = args.value(4).toInt();
        array.rows = args.value(5).toInt();
        array.transform = args.value(6).toString();
        array.instance = args.value(7).toString();
        cell->elements << array;
    }
}

void saveLayoutCell(oaPlugInCore* core, const LayoutStore& store, const LayoutCell& cell, const QString& lib,
                    const QString& cellName, const QString& view)
{
    // Each name a figure passes below is thus also in the list given to saveLayout, even for a
    // cell not filled by record.
    QStringList pins = cell.pins;
    for (const LayoutElement& element : cell.elements)
        if (!element.pin.isEmpty() && !pins.contains(element.pin))
            pins << element.pin;
    core->saveLayout(lib, cellName, view, true, pins, pins);
    for (const LayoutElement& e : cell.elements) {
        switch (e.kind) {
        // Needs the two points record stores. Corners (10, 20) and (40, 60) become a QRect from
        // (10, 60) to (40, 20), whose height() is -39, so only its corners are meaningful.
        case LayoutElement::Box:
            // Korvane's rectangle of a box runs from the upper left corner
            // down to the lower right one.
            core->saveBox(QRect(QPoint(e.points[0].x(), e.points[1].y()), QPoint(e.points[1].x(), e.points[0].y())), e.layer,
                          e.datatype, e.pin);
            break;
        case LayoutElement::Path: core->savePath(e.points, e.width, e.layer, e.datatype, e.caps, e.pin); break;
        case LayoutElement::Polygon: core->savePolygon(e.layer, e.datatype, e.points, e.pin); break;
        case LayoutElement::Text:
            core->saveText(e.layer, e.datatype, e.text, e.origin, e.presentation, e.transform, e.width);
            break;
        case LayoutElement::CellRef:
        case LayoutElement::CellRefArray: {
            // A placement knows its master by the name it was received under, while the save calls
            // want library, cell and view. A master the store does not hold is taken to be in the
            // target library: inv saved into LIB becomes LIB/inv/layout, without parameters.
            const LayoutCell* master = store.find(e.text);
            const LayoutCell placed =
                master ? *master : LayoutCell{e.text, lib, e.text, QStringLiteral("layout"), {}, {}, {}, {}, {}};
            if (e.kind == LayoutElement::CellRef)
                core->saveCellref(placed.lib, placed.cell, placed.view, e.origin, e.transform, e.instance, placed.paramNames,
                                  placed.paramValues, {}, {});
            else
                core->saveCellrefArray(placed.lib, placed.cell, placed.view, e.origin, e.transform, e.instance,
                                       placed.paramNames, placed.paramValues, e.dx, e.dy, e.columns, e.rows);
            break;
        }
        }
    }
    if (!cell.boundary.isEmpty())
        core->savePrBoundary(cell.boundary);
    core->saveClose();
}

} // namespace kvhost::oa
