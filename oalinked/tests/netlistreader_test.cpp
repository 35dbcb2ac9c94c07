// Flat netlists of schematic views: nodes of every bit, devices of every
// instance and bit, the master's parameters and cell names.
#include "schematictest.h"

namespace {

// Device signals carry lists that are hard to read in a transcript, so this fixture writes its own
// line for each device and puts it where the transcript has the signal.
class NetlistReader : public SchematicTest {
protected:
    NetlistReader()
    {
        // Devices as one line: name, cell, terminal=node pairs, parameter=value pairs.
        recorder.onSignal(QStringLiteral("netlistAddDevice"), [this](const QVariantList& args) {
            // The arguments are, in order: device name, cell, terminal names, node numbers,
            // parameter names and parameter values. Nodes belong to terminals, and values to
            // names, by position.
            const QStringList terms = args[2].toStringList();
            const QList<int> toNode = args[3].value<QList<int>>();
            const QStringList names = args[4].toStringList(), values = args[5].toStringList();
            QStringList connections, params;
            // A terminal without a node shows as -1 and a parameter without a value as "?". Lists
            // of unequal length thus fail the comparison visibly and are never read past their
            // end.
            for (qsizetype i = 0; i < terms.size(); ++i)
                connections << QStringLiteral("%1=%2").arg(terms[i]).arg(i < toNode.size() ? toNode[i] : -1);
            for (qsizetype i = 0; i < names.size(); ++i)
                params << QStringLiteral("%1=%2").arg(names[i], i < values.size() ? values[i] : QStringLiteral("?"));
            devices << QStringLiteral("device %1 %2 [%3] [%4]")
                           .arg(args[0].toString(), args[1].toString(), connections.join(QLatin1Char(' ')),
                                params.join(QLatin1Char(' ')));
        });
    }

    // Nodes as the transcript has them, devices as above, in the order sent.
    QStringList netlist(const char* cell = "top")
    {
        // Seeded designs are closed first, so the plug-in has to open the view itself.
        closeSeeded();
        // The result is dropped on purpose: signals from before this load must not end up in the
        // netlist.
        sent();
        devices.clear();
        plugin.loadNetlist(QStringLiteral("lib"), QString::fromUtf8(cell), QStringLiteral("schematic"));
        QStringList out;
        // The nth device signal in the transcript belongs to the nth entry of devices. This holds
        // because devices was emptied before the load, and it keeps nodes and devices in the order
        // they were sent.
        qsizetype next = 0;
        for (const QString& line : sent())
            out << (line.startsWith(QLatin1String("netlistAddDevice(")) ? devices.value(next++) : line);
        return out;
    }

    QStringList devices;
};

QString node(const char* name, int number, bool external = false)
{
    return QStringLiteral("netlistAddNode(\"%1\", %2, %3)").arg(QString::fromUtf8(name)).arg(number).arg(external ? "true" : "false");
}

} // namespace

TEST_F(NetlistReader, EveryBitOfEveryNetIsANode)
{
    oaBlock* block = newView("top");
    // The terminal on net a makes its node external. The other nets have none.
    oaTerm::create(oaNet::create(block, scalarName("a")), scalarName("a"));
    oaNet::create(block, scalarName("b"));
    // Bit 2 exists on its own before the bundle that contains it. It is numbered 3 as a net of its
    // own, and the bundle then adds just the bits not yet seen: d<0>, d<1> and d<3> become 4, 5
    // and 6.
    oaBusNetBit::create(block, kitName("d"), 2);
    oaBundleNet::create(block, vectorBundle("d", 0, 3));
    EXPECT_EQ(netlist(), (QStringList{node("a", 1, true), node("b", 2), node("d<2>", 3), node("d<0>", 4), node("d<1>", 5),
                                      node("d<3>", 6)}));
    EXPECT_TRUE(oakit::openDesigns().empty());
}

TEST_F(NetlistReader, InstancesBecomeDevicesOnTheirNodes)
{
    oaBlock* block = newView("top");
    oaNet* a = oaNet::create(block, scalarName("a"));
    oaNet* bus = oaBundleNet::create(block, vectorBundle("n", 0, 3));
    oaScalarInst* r1 = oaScalarInst::create(block, kitName("analog"), kitName("res"), kitName("symbol"), kitName("R1"), oaTransform(oaPoint(0, 0)));
    oaInstTerm::create(a, r1, scalarName("PLUS"));
    // MINUS and B are connected to no net. Each gets a node of its own called "unnamed", numbered
    // after the real nets: 6 and 7.
    oaInstTerm::create(nullptr, r1, scalarName("MINUS"));
    oaInstTerm::create(nullptr, r1, scalarName("B"));
    oaVectorInst* up = oaVectorInst::create(block, kitName("analog"), kitName("inv"), kitName("symbol"), kitName("V"), 0, 3, oaTransform(oaPoint(0, 0)));
    // The bus is spread over the instance's bits, so V<0> to V<3> get nodes 2 to 5. The one-bit
    // net a on CK is shared by all four.
    oaInstTerm::create(bus, up, scalarName("A"));
    oaInstTerm::create(a, up, scalarName("CK"));
    // Counting down from 3 to 0 shows that bits are matched by position, not by index: W<3> comes
    // first and takes n<0>, which is node 2.
    oaVectorInst* down = oaVectorInst::create(block, kitName("analog"), kitName("inv"), kitName("symbol"), kitName("W"), 3, 0, oaTransform(oaPoint(0, 0)));
    oaInstTerm::create(bus, down, scalarName("A"));

    EXPECT_EQ(netlist(), (QStringList{
                             node("a", 1), node("n<0>", 2), node("n<1>", 3), node("n<2>", 4), node("n<3>", 5),
                             node("unnamed", 6), node("unnamed", 7),
                             QStringLiteral("device R1 res [PLUS=1 MINUS=6 B=7] []"),
                             QStringLiteral("device V<0> inv [A=2 CK=1] []"),
                             QStringLiteral("device V<1> inv [A=3 CK=1] []"),
                             QStringLiteral("device V<2> inv [A=4 CK=1] []"),
                             QStringLiteral("device V<3> inv [A=5 CK=1] []"),
                             QStringLiteral("device W<3> inv [A=2] []"),
                             QStringLiteral("device W<2> inv [A=3] []"),
                             QStringLiteral("device W<1> inv [A=4] []"),
                             QStringLiteral("device W<0> inv [A=5] []"),
                         }));
}

TEST_F(NetlistReader, DevicesOfDefinedLibrariesCarryTheirMastersParameters)
{
    // The device library lies elsewhere than the working directory: it is
    // known through lib.defs alone.
    const QString devices = makeLibrary(QStringLiteral("kits/devlib"));
    defineLibraries({QStringLiteral("DEFINE lib ") + libDir, QStringLiteral("DEFINE devlib ") + devices});
    // The evaluator draws nothing, since this test needs the variant's parameters and name, not
    // its contents.
    oakit::registerPcellEvaluator("mos", [](const oaDesign&, const oaParamArray&, oaDesign&) {});
    oaDesign* mos = oakit::seedDesign("devlib", "nmos", "symbol", "schematicSymbol");
    oaParamArray defaults;
    defaults.append(oaParam("w", 2));
    defaults.append(oaParam("l", 0.5));
    oakit::makePcell(mos, "mos", defaults);
    oakit::seedDesign("devlib", "cap", "symbol", "schematicSymbol");

    oaBlock* block = newView("top");
    oaParamArray wide;
    wide.append(oaParam("w", 8));
    wide.append(oaParam("l", 0.5));
    // M1 differs from the defaults in w, 8 in place of 2, so the values in the netlist must come
    // from the instance's variant.
    oaScalarInst::create(block, kitName("devlib"), kitName("nmos"), kitName("symbol"), kitName("M1"), oaTransform(oaPoint(0, 0)), &wide);
    oaScalarInst::create(block, kitName("devlib"), kitName("cap"), kitName("symbol"), kitName("C1"), oaTransform(oaPoint(0, 0)));
    // M2 names a library that is not defined and M3 a cell that devlib lacks. Both remain in the
    // netlist, with the plain cell name and no parameters.
    oaScalarInst::create(block, kitName("nowhere"), kitName("nmos"), kitName("symbol"), kitName("M2"), oaTransform(oaPoint(0, 0)));
    oaScalarInst::create(block, kitName("devlib"), kitName("gone"), kitName("symbol"), kitName("M3"), oaTransform(oaPoint(0, 0)));

    // The expected name is built from the same items the reader should find: library, cell and
    // view under 1, 3 and 4, then the parameters by name. Values are set as numbers, since their
    // text enters the hash at the end of the name.
    QList<propertyItem2> items{propertyItem2(1, QStringLiteral("devlib")), propertyItem2(3, QStringLiteral("nmos")),
                               propertyItem2(4, QStringLiteral("symbol")), propertyItem2(QStringLiteral("w"))};
    items[3].setValue(8);
    items << propertyItem2(QStringLiteral("l"));
    items[4].setValue(0.5f);
    // The schematic is in lib and the master in devlib, so the library becomes part of the name.
    // C1 shows the same form without parameters and therefore without a hash.
    const QString variant = oaConvert::toCellName(items, QStringLiteral("lib"));
    EXPECT_TRUE(variant.startsWith(QLatin1String("nmos_symbol~devlib~")));
    EXPECT_EQ(netlist(), (QStringList{QStringLiteral("device M1 %1 [] [w=8 l=0.5]").arg(variant),
                                      QStringLiteral("device C1 cap_symbol~devlib [] []"),
                                      QStringLiteral("device M2 nmos [] []"), QStringLiteral("device M3 gone [] []")}));
    EXPECT_TRUE(oakit::openDesigns().empty()) << "masters are closed again";
}

TEST_F(NetlistReader, APcellGivesTheNetlistOfItsDefaults)
{
    // The variant gets as many nets as count says. With the default of 2 these are n0 and n1, so
    // the nodes prove that the defaults were evaluated.
    oakit::registerPcellEvaluator("nets", [](const oaDesign&, const oaParamArray& params, oaDesign& variant) {
        for (int i = 0; i < params[0].getIntVal(); ++i)
            oaNet::create(variant.getTopBlock(), scalarName(QStringLiteral("n%1").arg(i).toUtf8().constData()));
    });
    newView("top");
    closeSeeded();
    oaParamArray defaults;
    defaults.append(oaParam("count", 2));
    oakit::makePcell(oakit::seedDesign("lib", "pc", "schematic", "schematic"), "nets", defaults);
    EXPECT_EQ(netlist("pc"), (QStringList{QStringLiteral("reportError(\"Parametric cell, use default netlist\", 4, \"\")"),
                                          node("n0", 1), node("n1", 2)}));
    // Debugging changes the wording of the notice and prints every net on standard output.
    oaConvert::debug = true;
    QStringList got;
    EXPECT_EQ(printed([&] { got = netlist("pc"); }), "net: n0\nnet: n1\n");
    // value(0) gives an empty text if nothing was sent, so the check fails without reading outside
    // the list. The notice ends in a line break, which the transcript shows as \n.
    EXPECT_EQ(got.value(0), QStringLiteral("reportError(\"parametric cell, use defaults\\n\", 4, \"\")"));
}

TEST_F(NetlistReader, FailuresEndTheNetlist)
{
    const QString aborted = QStringLiteral("reportError(\"Aborted.\", 0, \"\")");
    EXPECT_EQ(netlist("none"), (QStringList{aborted, QStringLiteral("reportError(\"can not open\", 1, \"\")")}));
    // The view is opened for writing and closed with nothing created in it, so it exists but has
    // no netlist to give.
    oaDesign::open(oaConvert::toOaScalarName(QStringLiteral("lib")), oaConvert::toOaScalarName(QStringLiteral("bare")),
                   oaConvert::toOaScalarName(QStringLiteral("schematic")), oaViewType::get(oacSchematic), 'w')
        ->close();
    EXPECT_EQ(netlist("bare"), (QStringList{aborted, QStringLiteral("reportError(\"no netlist\", 1, \"\")")}));

    oaBlock* block = newView("top");
    oaNet::create(block, scalarName("a"));
    oaScalarInst::create(block, kitName("lib"), kitName("x"), kitName("symbol"), kitName("X1"), oaTransform(oaPoint(0, 0)));
    closeSeeded();
    // An exception from the kit takes another path than a missing view: its message is printed,
    // and no signal is sent, not even "Aborted."
    oakit::failNext("oaDesign::open", "disk error");
    QStringList got;
    EXPECT_EQ(printed([&] { got = netlist(); }), "OpenAccess Exception: disk error\n");
    EXPECT_TRUE(got.isEmpty());
}
