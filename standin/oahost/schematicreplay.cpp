/*
 * Turns the signals of a schematic or symbol reading back into save calls. The constructor
 * subscribes to the signals and appends each one to an event list, and saveInto walks that list
 * without changing it, so one recording can be saved more than once. The first walk gathers data
 * signals onto the placement, pin or net label they follow. Nets are numbered next, then
 * placements are saved, and the last walk saves figures, wires, labels and pins in recorded order.
 * Event positions link what the first walk gathered to the last one.
 */
#include "schematicreplay.h"

#include <QHash>
#include <QPoint>
#include <QPolygon>

namespace {

// Wire names arrive with square brackets and are saved with angle ones: "d[0:7]" becomes "d<0:7>".
// The argument is taken by value because replace() edits in place.
QString busName(QString name)
{
    return name.replace(QLatin1Char('['), QLatin1Char('<')).replace(QLatin1Char(']'), QLatin1Char('>'));
}

// A placement with what follows it.
struct Placement {
    // device and library hold the text as received; they are split into library, cell and view
    // only when saved.
    QString device, library, transform, name;
    QPoint origin;
    QList<QPair<QString, QString>> strings;
    QList<QPair<QString, QPoint>> points;
    QList<QPair<QString, QString>> connections;
    bool vector = false;
    // Used only when vector is set.
    int start = 0, stop = 0;
};

// A schematic pin with its data.
struct Pin {
    // Field order matters, as saveInto fills this by position in braces.
    QPoint position;
    QString name, type, symbol;
    bool global = false;
};

} // namespace

SchematicReplay::SchematicReplay(QObject* root)
{
    recorder.attach(root);
    // A signal missing from this list is never recorded, so a new branch in saveInto needs its
    // name here too. The handler may keep the name pointer, since string literals last for the
    // whole run, but it also captures this, so the object must stay where it was built.
    for (const char* name : {"addPlacement", "setDataString", "setDataPoint", "upgradeToVectorPlacement",
                             "setVectorPlacementConnection", "addWire", "addBus", "addWireDot", "addGround", "addRect",
                             "addPolygon", "addPolyline", "addCircle", "addText", "addWireLabel", "addPort", "setGlobal"})
        recorder.onSignal(QString::fromLatin1(name), [this, name](const QVariantList& args) {
            events << Event{QString::fromLatin1(name), args};
        });
}

// Arguments are read by position, so the indexes below must match the parameter order of each
// signal.
void SchematicReplay::saveInto(oaPlugInCore* core, const QString& lib, const QString& cell, const QString& view, bool symbol) const
{
    // Data signals belong to the placement, pin or net label sent last.
    enum class Target { None, Placement, Pin, Label };
    // Data signals don't say what they belong to; this holds the current owner. For addPort,
    // setDataString, addWire, setDataString, the first string goes to the pin and the second is
    // dropped, because addWire ended the pin's run.
    Target target = Target::None;
    QList<Placement> placements;
    // Keyed by position rather than name, so two pins with the same name stay apart and the last
    // walk can find each at its own event.
    QHash<int, Pin> pins;     // by event position
    QHash<int, int> heights;  // net label's event position -> its height
    int last = -1;            // event position of the pin or label sent last
    for (int i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        const QString& name = e.name;
        if (name == QLatin1String("addPlacement")) {
            target = Target::Placement;
            Placement p;
            p.device = e.args[0].toString();
            p.library = e.args[1].toString();
            p.origin = e.args[2].toPoint();
            p.transform = e.args[3].toString();
            placements << p;
        } else if (name == QLatin1String("addPort")) {
            target = Target::Pin;
            // Set together with target, so the pin and label branches below never read last while
            // it is still -1.
            last = i;
            pins.insert(i, Pin{e.args[0].toPoint(), e.args[1].toString(), {}, {}, false});
        } else if (name == QLatin1String("addWireLabel")) {
            target = Target::Label;
            last = i;
        } else if (name == QLatin1String("setDataString") && target == Target::Placement) {
            const QString key = e.args[0].toString(), value = e.args[1].toString();
            // The device name is an argument of the placement save call, so it is kept apart from
            // the strings that are saved as properties.
            if (key == QLatin1String("devicename"))
                placements.last().name = value;
            else
                placements.last().strings << qMakePair(key, value);
        } else if (name == QLatin1String("setDataPoint") && target == Target::Placement) {
            // Saved under the fixed name "labelOffset"; the signal's own key is not read.
            placements.last().points << qMakePair(QStringLiteral("labelOffset"), e.args[1].toPoint());
        } else if (name == QLatin1String("upgradeToVectorPlacement") && target == Target::Placement) {
            placements.last().vector = true;
            placements.last().start = e.args[0].toInt();
            placements.last().stop = e.args[1].toInt();
        } else if (name == QLatin1String("setVectorPlacementConnection") && target == Target::Placement) {
            placements.last().connections << qMakePair(e.args[0].toString(), e.args[1].toString());
        } else if (name == QLatin1String("setDataString") && target == Target::Pin) {
            (e.args[0].toString() == QLatin1String("type") ? pins[last].type : pins[last].symbol) = e.args[1].toString();
        } else if (name == QLatin1String("setGlobal") && target == Target::Pin) {
            pins[last].global = e.args[0].toBool();
        } else if (name == QLatin1String("setDataString") && target == Target::Label) {
            // The key is not looked at: whatever string follows a label is taken as its height,
            // and text that is no number gives 0.
            heights.insert(last, e.args[1].toInt());
        } else {
            // Figures and wires land here, and so do data signals that don't fit the current
            // target. All of them end the run.
            target = Target::None;
        }
    }

    // The style is set before the save is opened below, and saveClose ends that save, so the other
    // save calls have to stay between the two.
    core->setSchematicStyle(0);
    if (symbol)
        core->saveSymbol(lib, cell, view);
    else
        core->saveSchematic(lib, cell, view);
    // Nets by name: the pins' first, then the wires', in the order they appear.
    QHash<QString, int> numbers;
    // Returns the net's number, saving the net the first time its name is seen, or -1 for an empty
    // name. Numbers start at 1. The type given first stays: with pin A and wires A and d[3], A
    // becomes net 1 of type 1 and d<3> net 2 of type 0.
    auto number = [&](const QString& name, int type) {
        if (name.isEmpty())
            return -1;
        if (!numbers.contains(name)) {
            numbers.insert(name, numbers.size() + 1);
            core->saveNet(numbers.value(name), name, type);
        }
        return numbers.value(name);
    };
    // A symbol's pins are its own, not on nets of the symbol.
    for (int i = 0; i < events.size(); ++i)
        if (pins.contains(i) && !symbol)
            number(pins[i].name, pins[i].global ? 2 : 1);
    // All wire nets are saved here, before any placement or figure, so the call in the last walk
    // only looks numbers up.
    for (const Event& e : events)
        if (e.name == QLatin1String("addWire"))
            number(busName(e.args[1].toString()), 0);

    for (const Placement& p : placements) {
        // "view@cell" or the cell of view "symbol"; a library without ".oa" is Korvane's own component view.
        const bool own = !p.library.endsWith(QLatin1String(".oa"));
        // For library "basic.oa", chopped(3) leaves "basic". There "sym2@nmos" gives cell nmos and
        // view sym2, while plain "nmos" gives view symbol. Without ".oa" the whole device text is
        // the cell name, even if it holds an "@".
        const QString library = own ? p.library : p.library.chopped(3);
        const qsizetype at = p.device.indexOf(QLatin1Char('@'));
        const QString cellName = own || at < 0 ? p.device : p.device.mid(at + 1);
        const QString viewName = own ? QStringLiteral("KorvaneComponent") : at < 0 ? QStringLiteral("symbol") : p.device.left(at);
        if (p.vector)
            core->saveVectorPlacement(library, cellName, viewName, p.name, p.origin, p.transform, p.start, p.stop);
        else
            core->savePlacement(library, cellName, viewName, p.name, p.origin, p.transform);
        // The property and connection calls name no placement, so they have to follow directly
        // after the placement they describe and before the next one.
        for (const auto& [key, value] : p.strings)
            core->saveStringProp(key, value);
        for (const auto& [key, value] : p.points)
            core->savePointProp(key, value);
        for (const auto& [terminal, net] : p.connections)
            core->saveVectorPlacementConnection(terminal, net);
    }

    for (int i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        const QString& name = e.name;
        if (name == QLatin1String("addWire")) {
            core->saveWire(e.args[0].value<QPolygon>(), number(busName(e.args[1].toString()), 0));
        } else if (name == QLatin1String("addBus")) {
            // Buses are saved with an empty name, and wire dots, grounds and net labels with net
            // -1, as their signals are not matched to a numbered net here.
            core->saveBus(e.args[0].value<QPolygon>(), QString());
        } else if (name == QLatin1String("addWireDot")) {
            core->saveWireDot(e.args[0].toPoint(), -1);
        } else if (name == QLatin1String("addGround")) {
            core->saveGround(-1, e.args[0].toPoint());
        } else if (name == QLatin1String("addRect")) {
            const QPoint a = e.args[0].toPoint(), b = e.args[1].toPoint();
            core->saveRect(a.x(), a.y(), b.x(), b.y(), e.args[2].toString());
        } else if (name == QLatin1String("addCircle")) {
            const QPoint a = e.args[0].toPoint(), b = e.args[1].toPoint();
            core->saveCircle(a.x(), a.y(), b.x(), b.y(), e.args[2].toString());
        } else if (name == QLatin1String("addPolygon") && e.args.size() == 2) {
            // Corners (0,0), (4,0), (4,4), (0,0) are saved as the first three. The size test keeps
            // a polygon of a single point from losing it, since its first and last point are the
            // same.
            QPolygon points = e.args[0].value<QPolygon>();
            if (points.size() > 1 && points.first() == points.last())
                points.removeLast(); // the reading closes polygons
            core->savePolygon(points, e.args[1].toString());
        } else if (name == QLatin1String("addPolyline")) {
            core->savePolyline(e.args[0].value<QPolygon>(), e.args[1].toString());
        } else if (name == QLatin1String("addText") && e.args.size() == 5) {
            core->saveText(e.args[2].toString(), e.args[0].toPoint(), e.args[1].toString(), e.args[3].toInt(), e.args[4].toInt());
        } else if (name == QLatin1String("addWireLabel")) {
            // A label that no data string followed has no entry in heights and is saved with
            // height 0.
            core->saveWireLabel(e.args[1].toString(), e.args[0].toPoint(), e.args[2].toPoint(), -1, heights.value(i));
        } else if (pins.contains(i)) {
            const Pin& pin = pins[i];
            // A symbol's pin is saved by name. A schematic's pin is saved by the number its net
            // got above, along with its global flag and symbol.
            if (symbol)
                core->savePort(pin.name, pin.position, pin.type);
            else
                core->savePort(numbers.value(pin.name), pin.position, pin.global, pin.type, pin.symbol);
        }
    }
    core->saveClose();
}
