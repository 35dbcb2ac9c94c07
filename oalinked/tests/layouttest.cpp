/*
 * Seeds layouts through the kit, has the plug-in read them and returns the signals it sent as text
 * lines for the tests to compare. Seeding comes first; each read then closes the seeded designs,
 * drops earlier signals and calls the plug-in. Cells announced by addCell collect in `held`, which
 * answers existCell and lasts across the reads of one test.
 */
#include "layouttest.h"

LayoutTest::LayoutTest()
{
    recorder.onSignal(QStringLiteral("addCell"), [this](const QVariantList& args) { held.insert(args.value(0).toString()); });
    // The answer goes back through the plug-in object while the signal is being handled, as the
    // signal itself returns nothing.
    recorder.onSignal(QStringLiteral("existCell"),
                      [this](const QVariantList& args) { plugin.setBool(held.contains(args.value(0).toString())); });
}

oaBlock* LayoutTest::layout(const char* cell, const char* lib)
{
    oaDesign* design = oaDesign::open(name(lib), name(cell), name("layout"), oaViewType::get(oacMaskLayout), 'w');
    oaBlock* block = oaBlock::create(design);
    // Callers go on adding shapes through the returned block after this close.
    design->close();
    return block;
}

void LayoutTest::defineSecondLibrary()
{
    const QString dir = makeLibrary(QStringLiteral("lib2"));
    defineLibraries({QStringLiteral("DEFINE lib ") + libDir, QStringLiteral("DEFINE lib2 ") + dir});
}

QStringList LayoutTest::read(const char* cell, const char* view)
{
    closeSeeded();
    // Takes out what was recorded so far, so the return below holds this read's signals alone.
    sent();
    plugin.openLayout(QStringLiteral("lib"), QString::fromUtf8(cell), QString::fromUtf8(view), QString());
    return sent();
}

QStringList LayoutTest::readVariant(const char* cell, const QStringList& names, const QStringList& values)
{
    closeSeeded();
    sent();
    const QString returned =
        plugin.openLayout(QStringLiteral("lib"), QString::fromUtf8(cell), QStringLiteral("layout"), QString(), names, values);
    return QStringList{returned} + sent();
}

oaStdViaDef* LayoutTest::viaTechnology(const oaVector& layer2Enc)
{
    oaTech* tech = oaTech::create(oaLib::find(name("lib")));
    const oaPhysicalLayer* m1 = oaPhysicalLayer::create(tech, "m1", 10);
    const oaPhysicalLayer* m2 = oaPhysicalLayer::create(tech, "m2", 12);
    oaViaParam via;
    via.setCutWidth(2);
    via.setCutHeight(2);
    via.setCutLayer(11);
    via.setLayer1Enc(oaVector(1, 1));
    via.setLayer2Enc(layer2Enc);
    return oaStdViaDef::create(tech, "V12", m1, m2, via);
}

oaScalarName name(const char* text)
{
    return oaScalarName(oaConvert::ns, text);
}

oaParamArray params(std::initializer_list<oaParam> list)
{
    oaParamArray array;
    for (const oaParam& p : list)
        array.append(p);
    return array;
}

// Cells can nest, so depth finds the matching end: for addCell(a), addCell(b), endCell, endCell it
// runs 1, 2, 1, 0 and all four lines are returned. An absent name gives an empty list.
QStringList cellOf(const QStringList& signalLines, const QString& name)
{
    const qsizetype start = signalLines.indexOf(QStringLiteral("addCell(\"%1\")").arg(name));
    if (start < 0)
        return {};
    int depth = 0;
    for (qsizetype i = start; i < signalLines.size(); ++i) {
        if (signalLines[i].startsWith(QLatin1String("addCell(")))
            ++depth;
        else if (signalLines[i] == QLatin1String("endCell()") && --depth == 0)
            return signalLines.mid(start, i - start + 1);
    }
    // A cell that never ends yields everything from its start.
    return signalLines.mid(start);
}
