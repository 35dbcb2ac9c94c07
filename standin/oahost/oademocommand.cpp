// "kvhost oa demo": Korvane's main road through an OpenAccess plug-in. With
// no library it makes one (./demolib in the run's working directory) by
// saving a small hierarchical layout through the save calls, then opens it
// again and dumps its top view; then it saves a schematic with the symbol it
// places, opens both again, takes the schematic's netlist and loads the
// symbol as a component. Given a library directory, it opens every layout,
// schematic and symbol view there.
#include "command.h"
#include "oasession.h"

#include <QDir>
#include <QFileInfo>
#include <QPolygon>
#include <QRect>

#include <cstdio>

namespace kvhost::oa {

namespace {

const QString kLib = QStringLiteral("demolib");
const QString kLayout = QStringLiteral("layout");

// Flushed at once: output to a pipe is buffered, and what the next call writes by another route
// could otherwise come ahead of its heading.
void heading(const QString& text)
{
    std::printf("== %s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// A box as Korvane hands it over: a rectangle from one corner to the other.
QRect box(int left, int bottom, int right, int top)
{
    // QRect takes its top left corner first, and y grows upwards here, so box(0, 100, 300, 300)
    // runs from (0, 300) to (300, 100). Its top() is 300, its bottom() 100 and its height() -199.
    // saveLayoutCell builds its rectangles the same way.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Layers by number (the demo library has no technology): 1 diffusion, 2 poly,
// 3 contact, 4 metal1, 5 nwell, 10 outline, 20 text.
void saveContact(oaPlugInCore* core)
{
    core->saveLayout(kLib, QStringLiteral("contact"), kLayout, false, {}, {});
    // The squares are centred on the origin, so a placement's point is the middle of the contact.
    // The 40 wide cut lies inside two 80 wide plates with 20 to spare on each side.
    core->saveBox(box(-20, -20, 20, 20), 3, 0, {});
    core->saveBox(box(-40, -40, 40, 40), 4, 0, {});
    core->saveBox(box(-40, -40, 40, 40), 1, 0, {});
    core->saveClose();
}

void saveInverter(oaPlugInCore* core)
{
    // One net more than there are pins: mid is internal, and the first box below names it although
    // it is no pin.
    const QStringList nets = {QStringLiteral("A"), QStringLiteral("Y"), QStringLiteral("VDD"), QStringLiteral("VSS"),
                              QStringLiteral("mid")};
    const QStringList pins = {QStringLiteral("A"), QStringLiteral("Y"), QStringLiteral("VDD"), QStringLiteral("VSS")};
    core->saveLayout(kLib, QStringLiteral("inv"), kLayout, true, nets, pins);
    core->saveBox(box(0, 100, 300, 300), 1, 0, QStringLiteral("mid"));
    core->saveBox(box(0, 700, 300, 1000), 1, 0, {});
    // Surrounds the upper diffusion, 0 to 300 by 700 to 1000, with a margin of 100 on all four
    // sides.
    core->savePolygon(5, 0, QPolygon({QPoint(-100, 600), QPoint(400, 600), QPoint(400, 1100), QPoint(-100, 1100)}), {});
    // At a width of 60 it covers x from 120 to 180 and crosses both diffusions. The number after
    // the width is the layer, then come datatype and caps; savePolygon and saveText put the layer
    // first instead.
    core->savePath(QPolygon({QPoint(150, 0), QPoint(150, 1100)}), 60, 2, 0, 0, QStringLiteral("A"));
    // Starts and ends at (300, 200) and (300, 850), the points where C0 and C1 are placed below.
    // Moving either end means moving its contact too.
    core->savePath(QPolygon({QPoint(300, 200), QPoint(450, 200), QPoint(450, 850), QPoint(300, 850)}), 80, 4, 0, 1,
                   QStringLiteral("Y"));
    core->savePath(QPolygon({QPoint(-100, 1200), QPoint(400, 1200)}), 100, 4, 0, 2, QStringLiteral("VDD"));
    core->savePath(QPolygon({QPoint(-100, -100), QPoint(400, -100)}), 100, 4, 0, 0, QStringLiteral("VSS"));
    // A path of width 0 whose four points do not return to the start, so the left side at x = -100
    // stays open.
    core->savePath(QPolygon({QPoint(-100, -150), QPoint(500, -150), QPoint(500, 1250), QPoint(-100, 1250)}), 0, 10, 0,
                   0, {});
    // The last number is the text's height, which LayoutElement keeps in width. The three texts
    // differ in presentation and transform, so a reader that mixes these up shows it.
    core->saveText(20, 0, QStringLiteral("A"), QPoint(150, 550), 5, QString(), 40);
    core->saveText(20, 0, QStringLiteral("Y"), QPoint(450, 550), 9, QStringLiteral("R90"), 40);
    core->saveText(20, 0, QStringLiteral("inv"), QPoint(0, -300), 1, QStringLiteral("M"), 60);
    core->saveCellref(kLib, QStringLiteral("contact"), kLayout, QPoint(300, 200), QString(), QStringLiteral("C0"), {}, {},
                      {}, {});
    core->saveCellref(kLib, QStringLiteral("contact"), kLayout, QPoint(300, 850), QString(), QStringLiteral("C1"), {}, {},
                      {}, {});
    // Leaves 50 beyond the supply paths: VDD, 100 wide around y = 1200, reaches 1250 and VSS
    // reaches -150, against 1300 and -200.
    core->savePrBoundary(QPolygon({QPoint(-100, -200), QPoint(-100, 1300), QPoint(500, 1300), QPoint(500, -200)}));
    core->saveClose();
}

void saveTop(oaPlugInCore* core)
{
    core->saveLayout(kLib, QStringLiteral("top"), kLayout, true, {QStringLiteral("OUT")}, {QStringLiteral("OUT")});
    const QStringList orientations = {QString(), QStringLiteral("R90"), QStringLiteral("R180"), QStringLiteral("R270"),
                                      QStringLiteral("M"), QStringLiteral("R90M"), QStringLiteral("R180M"),
                                      QStringLiteral("R270M")};
    // Places the inverter once in each orientation, the empty string being the first: I0 stands at
    // (0, 0) and I3, with R270, at (6000, 0).
    for (int i = 0; i < orientations.size(); ++i)
        core->saveCellref(kLib, QStringLiteral("inv"), kLayout, QPoint(2000 * i, 0), orientations[i],
                          QStringLiteral("I%1").arg(i), {}, {}, {}, {});
    // The last four numbers are dx, dy, columns and rows, in the order saveLayoutCell passes them,
    // so TAPS holds 4 by 2, or 8, contacts.
    core->saveCellrefArray(kLib, QStringLiteral("contact"), kLayout, QPoint(0, 3000), QString(), QStringLiteral("TAPS"),
                           {}, {}, 200, 300, 4, 2);
    // All three calls carry the name BUF and differ only in position, x = 0, 1000 and 2000,
    // whereas I0 to I7 above have names of their own.
    for (int bit = 0; bit < 3; ++bit)
        core->saveCellrefMultiplier(kLib, QStringLiteral("inv"), kLayout, QPoint(1000 * bit, 5000), QString(),
                                    QStringLiteral("BUF"), {}, {}, {}, {});
    core->saveBox(box(15800, 500, 16000, 700), 4, 0, QStringLiteral("OUT"));
    // Stands at the centre of the OUT box, which runs from 15800 to 16000 and from 500 to 700.
    core->saveText(20, 0, QStringLiteral("OUT"), QPoint(15900, 600), 5, QString(), 50);
    core->savePrBoundary(QPolygon({QPoint(-1000, -1000), QPoint(-1000, 6500), QPoint(17000, 6500), QPoint(17000, -1000)}));
    core->saveClose();
}

// The inverter's symbol: pins A (input) and Y (output), its drawing and the
// label of its instance name.
void saveInverterSymbol(oaPlugInCore* core)
{
    core->saveSymbol(kLib, QStringLiteral("inv"), QStringLiteral("symbol"));
    // saveBufferSchematic draws its wires to these points: I0 is placed at (100, 0), so its A lies
    // at (100, 20) and its Y at (180, 20). Moving a port here means moving the wire ends there.
    core->savePort(QStringLiteral("A"), QPoint(0, 20), QStringLiteral("digitalIn"));
    core->savePort(QStringLiteral("Y"), QPoint(80, 20), QStringLiteral("digitalOut"));
    // Triangle from x = 10 to 60, circle from 60 to 70 and the two lines at y = 20 join up, and
    // the outer line ends meet the ports at x = 0 and 80.
    core->savePolygon(QPolygon({QPoint(10, 0), QPoint(10, 40), QPoint(60, 20)}), QString());
    core->saveCircle(60, 15, 70, 25, QString());
    core->savePolyline(QPolygon({QPoint(0, 20), QPoint(10, 20)}), QString());
    core->savePolyline(QPolygon({QPoint(70, 20), QPoint(80, 20)}), QString());
    core->saveEvalText(QStringLiteral("[@instanceName]"), QPoint(10, 45), {});
    core->savePropString(QStringLiteral("instNamePrefix"), QStringLiteral("I"));
    core->saveClose();
}

// A buffer of two inverters and a bank of four more on a bus: nets with
// Korvane's ids, ports, wires, a bus, a junction, a label, a ground and a
// note.
void saveBufferSchematic(oaPlugInCore* core)
{
    const QString inv = QStringLiteral("inv"), symbol = QStringLiteral("symbol");
    core->saveSchematic(kLib, QStringLiteral("buf"), QStringLiteral("schematic"));
    // The ids given here are what connections, ports, wires, the dot and the label refer to below,
    // so the nets come first. The last number is 1 for the net with the input port, 2 for the one
    // with the output port and 0 for nets without a port.
    core->saveNet(1, QStringLiteral("in"), 1);
    core->saveNet(2, QStringLiteral("out"), 2);
    core->saveNet(3, QStringLiteral("mid"), 0);
    core->saveNet(4, QStringLiteral("q<0:3>"), 0);
    core->savePlacement(kLib, inv, symbol, QStringLiteral("I0"), QPoint(100, 0), QString());
    // Neither a property nor a connection names its instance, so each has to follow directly after
    // the placement it is meant for.
    core->saveStringProp(QStringLiteral("w"), QStringLiteral("1u"));
    core->savePlacementConnection(1, QStringLiteral("A"));
    core->savePlacementConnection(3, QStringLiteral("Y"));
    core->savePlacement(kLib, inv, symbol, QStringLiteral("I1"), QPoint(300, 0), QString());
    core->savePlacementConnection(3, QStringLiteral("A"));
    core->savePlacementConnection(2, QStringLiteral("Y"));
    // The bounds 3 and 0 span four inverters, one for each bit of q<0:3>. Vector connections give
    // the pin first and then the net by name, the reverse of savePlacementConnection, which takes
    // a net id and then the pin.
    core->saveVectorPlacement(kLib, inv, symbol, QStringLiteral("BANK"), QPoint(300, -200), QStringLiteral("M"), 3, 0);
    core->saveVectorPlacementConnection(QStringLiteral("A"), QStringLiteral("mid"));
    core->saveVectorPlacementConnection(QStringLiteral("Y"), QStringLiteral("q<0:3>"));
    core->savePort(1, QPoint(0, 20), false, QStringLiteral("digitalIn"), QStringLiteral("pinIn"));
    core->savePort(2, QPoint(500, 20), false, QStringLiteral("digitalOut"), QStringLiteral("pinOut"));
    // The wires follow the ports: in to I0's A at (100, 20), I0's Y at (180, 20) to I1's A at
    // (300, 20), and I1's Y at (380, 20) to out. The vertical one takes mid down towards the bank.
    core->saveWire(QPolygon({QPoint(0, 20), QPoint(100, 20)}), 1);
    core->saveWire(QPolygon({QPoint(180, 20), QPoint(300, 20)}), 3);
    core->saveWire(QPolygon({QPoint(240, 20), QPoint(240, -180)}), 3);
    core->saveWire(QPolygon({QPoint(380, 20), QPoint(500, 20)}), 2);
    core->saveBus(QPolygon({QPoint(380, -180), QPoint(450, -180)}), QStringLiteral("q<0:3>"));
    // Marks where the vertical wire leaves the middle of the one from x = 180 to 300; no wire end
    // of the horizontal one lies there.
    core->saveWireDot(QPoint(240, 20), 3);
    core->saveWireLabel(QStringLiteral("mid"), QPoint(200, 25), QPoint(0, 5), 3, 10);
    core->saveGround(3, QPoint(240, -250));
    core->saveText(QStringLiteral("buffer"), QPoint(0, 100), QString(), 0, 20);
    core->saveClose();
}

// Needs the library that makeDemoLibrary has already created. The symbol is saved before the
// schematic that places it.
void makeDemoSchematic(oaPlugInCore* core)
{
    heading(QStringLiteral("save inv/symbol and buf/schematic through the save calls"));
    saveInverterSymbol(core);
    saveBufferSchematic(core);
    for (const QString& cell : {QStringLiteral("inv"), QStringLiteral("buf")})
        for (const QString& view : core->getViewNames(kLib, cell))
            std::printf("%s/%s/%s\t%s\n", kLib.toUtf8().constData(), cell.toUtf8().constData(), view.toUtf8().constData(),
                        core->getViewType(kLib, cell, view).toUtf8().constData());
    heading(QStringLiteral("open %1/inv/symbol").arg(kLib));
    core->openSchematic(kLib, QStringLiteral("inv"), QStringLiteral("symbol"), QString());
    heading(QStringLiteral("open %1/buf/schematic").arg(kLib));
    core->openSchematic(kLib, QStringLiteral("buf"), QStringLiteral("schematic"), QString());
    heading(QStringLiteral("netlist %1/buf/schematic").arg(kLib));
    core->loadNetlist(kLib, QStringLiteral("buf"), QStringLiteral("schematic"));
    heading(QStringLiteral("component %1 inv").arg(kLib));
    core->loadComponent(QStringLiteral("inv"), kLib);
}

int makeDemoLibrary(Session& s)
{
    oaPlugInCore* core = s.core();
    const QString dir = QDir::current().filePath(kLib);
    heading(QStringLiteral("create library %1 at %2").arg(kLib, dir));
    // The true asks for the library to be created; openLibrary passes false and so accepts only
    // one that exists.
    if (!core->checkLib(kLib, dir, true))
        return failure(QStringLiteral("cannot create library %1").arg(dir));
    heading(QStringLiteral("save contact, inv and top through the save calls"));
    // Masters come before the cells that place them: inv uses contact, and top uses both. Each
    // function ends with saveClose before the next one begins its view.
    saveContact(core);
    saveInverter(core);
    saveTop(core);
    // Korvane's own texts about a cell live beside its views.
    core->writeLayoutData(kLib, QStringLiteral("top"), QStringLiteral("demo top cell"));
    core->writeCdfData(kLib, QStringLiteral("inv"), QStringLiteral("inverter parameters"));
    for (const QString& cell : core->getCellNames(kLib))
        for (const QString& view : core->getViewNames(kLib, cell))
            std::printf("%s/%s/%s\t%s\n", kLib.toUtf8().constData(), cell.toUtf8().constData(), view.toUtf8().constData(),
                        core->getViewType(kLib, cell, view).toUtf8().constData());
    heading(QStringLiteral("open %1/top/layout").arg(kLib));
    core->openLayout(kLib, QStringLiteral("top"), kLayout, QString());
    heading(QStringLiteral("dump %1/inv/layout").arg(kLib));
    std::printf("%s\n", core->getViewDump(kLib, QStringLiteral("inv"), kLayout).toUtf8().constData());
    makeDemoSchematic(core);
    return 0;
}

int openLibrary(Session& s, const QString& dir)
{
    oaPlugInCore* core = s.core();
    // cleanPath drops a trailing slash, without which fileName() would be empty: "/data/mylib/"
    // gives mylib.
    const QString lib = QFileInfo(QDir::cleanPath(dir)).fileName();
    if (!core->checkLib(lib, dir, false))
        return failure(QStringLiteral("%1 is no OpenAccess library").arg(dir));
    // Holds the first layout met, which is dumped once every view has been opened. It stays empty
    // in a library without layouts, and the dump is then left out.
    QString dumped;
    for (const QString& cell : core->getCellNames(lib)) {
        for (const QString& view : core->getViewNames(lib, cell)) {
            // The stored type decides, not the view's name, and views of other types are passed
            // over without a message.
            const QString type = core->getViewType(lib, cell, view);
            const QString where = lib + QLatin1Char('/') + cell + QLatin1Char('/') + view;
            if (type == QLatin1String("maskLayout")) {
                heading(QStringLiteral("open %1").arg(where));
                core->openLayout(lib, cell, view, QString());
                if (dumped.isEmpty())
                    dumped = where;
            } else if (type == QLatin1String("schematic") || type == QLatin1String("schematicSymbol")) {
                heading(QStringLiteral("open %1").arg(where));
                core->openSchematic(lib, cell, view, QString());
            }
        }
    }
    if (!dumped.isEmpty()) {
        heading(QStringLiteral("dump %1").arg(dumped));
        // Takes apart what where was joined from, which relies on there being no slash inside a
        // cell or view name.
        const QStringList parts = dumped.split(QLatin1Char('/'));
        std::printf("%s\n", core->getViewDump(parts[0], parts[1], parts[2]).toUtf8().constData());
    }
    return 0;
}

int demo(Session& s, const QStringList& args)
{
    // runOa has checked the count against the 0 and 1 registered below, so there is at most one
    // argument here.
    return args.isEmpty() ? makeDemoLibrary(s) : openLibrary(s, s.hostPath(args[0]));
}

const SubcommandRegistration registration({"demo", "[LIBDIR]",
                                           "save a small hierarchical layout, a schematic and its symbol through the "
                                           "save calls, open them again; or open every view of LIBDIR",
                                           0, 1, &demo});

} // namespace

} // namespace kvhost::oa
