// Parameter texts, merged parameters, via lists, cell data and the names of
// cells, pcell variants and devices.
#include "korvanetexts.h"
#include "linkedtest.h"

#include <QCryptographicHash>

namespace {

oaParam boolParam(const char* name, bool value)
{
    oaParam p;
    p.setName(name);
    p.setBooleanVal(value);
    return p;
}

// A time parameter stands for a type the conversions do not handle: parameter lines and cell data
// leave it out, and the print shows its name alone.
oaParam timeParam(const char* name)
{
    oaParam p;
    p.setName(name);
    p.setTimeVal(12);
    return p;
}

// The digest in lower-case hex, the form in which cell names carry it.
QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// "name=value" for text-named items, "#n=value" for numbered ones.
std::vector<std::string> items(const QList<propertyItem2>& list)
{
    std::vector<std::string> out;
    for (const propertyItem2& item : list)
        out.push_back(text((item.isNum() ? QStringLiteral("#") : QString()) + item.getString() + QLatin1Char('=')
                           + item.getValueString()));
    return out;
}

// One "name=value" text for each parameter. std::to_string writes six decimals, so a double 2
// reads "2.000000", and the form of the number shows whether a parameter kept its type.
std::vector<std::string> params(const oaParamArray& array)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < array.getNumElements(); ++i) {
        oaString name, s;
        array[i].getName(name);
        array[i].getStringVal(s);
        const oaParam& p = array[i];
        const std::string value = p.getType() == oacIntParamType      ? std::to_string(p.getIntVal())
                                  : p.getType() == oacFloatParamType   ? std::to_string(p.getFloatVal())
                                  : p.getType() == oacDoubleParamType  ? std::to_string(p.getDoubleVal())
                                  : p.getType() == oacBooleanParamType ? (p.getBooleanVal() ? "true" : "false")
                                                                       : std::string(static_cast<const char*>(s));
        out.push_back(std::string(static_cast<const char*>(name)) + '=' + value);
    }
    return out;
}

// Two designs in lib1: inv has no parameters, and res is a pcell whose defaults cover the types
// along with awkward values, such as an empty string, a string with a space and a float with seven
// digits.
class Params : public LinkedTest {
protected:
    Params()
    {
        defineLibraries({QStringLiteral("DEFINE lib1 ") + makeLibrary(QStringLiteral("lib1"))});
        plain = oakit::seedDesign("lib1", "inv", "layout");
        pcell = oakit::seedDesign("lib1", "res", "layout");
        oaParamArray defaults;
        const unsigned char bytes[] = {'x', 'y'};
        // The order matters: the tests expect these parameters from first to last or, for
        // parameter lines, from last to first.
        for (const oaParam& p : {oaParam("a", 1), oaParam("b", 2.5), oaParam("s", ""), oaParam("t", "two words"),
                                 oaParam("f", 0.1234567f), oaParam("app", "myType", oaByteArray(bytes, 2)),
                                 boolParam("on", true), boolParam("off", false), timeParam("when")})
            defaults.append(p);
        oakit::makePcell(pcell, "eval", defaults);
    }

    oaDesign* plain;
    oaDesign* pcell;
};

} // namespace

TEST_F(Params, ParameterLinesGoFromTheLastParameterToTheFirst)
{
    EXPECT_EQ(text(oaConvert::toParameterString(plain)), "");
    // A boolean is written as a list with its present value first and the other choice after it,
    // so off gives "false true" and on gives "true false". Numbers keep six significant digits,
    // 0.1234567 becoming 0.123457. The time parameter "when" has no line.
    EXPECT_EQ(text(oaConvert::toParameterString(pcell)), "<list off false true >\n"
                                                         "<list on true false >\n"
                                                         "<string app myType:xy >\n"
                                                         "<double f 0.123457 >\n"
                                                         "<string t two&sp;words >\n"
                                                         "<string s &nbsp; >\n"
                                                         "<double b 2.5 >\n"
                                                         "<int a 1 >\n");
}

TEST(ParamTexts, ValueEscapes)
{
    // An empty value becomes &nbsp; so that the line still has something in its place. The
    // ampersand itself is not escaped, so a text that already contains &sp; passes through
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"", "&nbsp;"}, {"a b", "a&sp;b"}, {"<x>", "&lt;x&gt;"}, {"\"q\"", "&quote;q&quote;"}, {"it's", "it&rsquo;s"},
        {"a\nb", "a&newline;b"}, {"&", "&"}, {"&sp;", "&sp;"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(text(KorvaneText::putString(QString::fromLatin1(in))), out) << in;
}

TEST(ParamTexts, LookupTakesTheFirstExactName)
{
    // "w" is listed twice with different values, and "W" stands between them, so both the first
    // match and the case of the name are put to the test.
    const QStringList names{QStringLiteral("w"), QStringLiteral("W"), QStringLiteral("w")};
    const QStringList values{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    EXPECT_EQ(text(oaConvert::getParameter_(QStringLiteral("w"), names, values, QStringLiteral("none"))), "1");
    EXPECT_EQ(text(oaConvert::getParameter_(QStringLiteral("W"), names, values, QStringLiteral("none"))), "2");
    EXPECT_EQ(text(oaConvert::getParameter_(QStringLiteral("x"), names, values, QStringLiteral("none"))), "none");
    // The name is found but the value list is empty. The fallback text is for unknown names, so it
    // is not used here.
    EXPECT_EQ(text(oaConvert::getParameter_(QStringLiteral("w"), names, {}, QStringLiteral("none"))), "")
        << "a missing value reads empty";
}

TEST(ParamTexts, MergeKeepsTheMastersParametersAndTypes)
{
    oaParamArray defaults;
    for (const oaParam& p : {oaParam("w", 1), oaParam("l", 2.0), oaParam("s", "x"), oaParam("f", 1.5f), boolParam("b", true)})
        defaults.append(p);
    // The given names are out of order on purpose, w comes twice, and x is unknown to the master.
    const oaParamArray merged = oaConvert::mergeParameter(
        defaults, {QStringLiteral("w"), QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("s"),
                   QStringLiteral("f"), QStringLiteral("l")},
        {QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("9"), QStringLiteral("True"), QStringLiteral("y z"),
         QStringLiteral("2.25"), QStringLiteral("nan?")});
    // The result follows the master's order. Both values of w are kept in the order given, and x
    // is dropped. Texts are read by the master's type: "nan?" is no number and gives 0, and "True"
    // with a capital gives false.
    EXPECT_EQ(params(merged), (std::vector<std::string>{"w=3", "w=4", "l=0.000000", "s=y z", "f=2.250000", "b=false"}));
    // Parameters that are not named keep their defaults. w is named without a value and turns into
    // 0, not back into its default of 1.
    EXPECT_EQ(params(oaConvert::mergeParameter(defaults, {QStringLiteral("w")}, {})),
              (std::vector<std::string>{"w=0", "l=2.000000", "s=x", "f=1.500000", "b=true"}))
        << "a missing value reads as 0";
}

TEST_F(Params, ParameterPrintNamesEachTypeItKnows)
{
    oaParamArray params;
    pcell->getParams(params);
    // Unlike the parameter lines, the print runs from first to last and writes doubles with six
    // decimals, hence 2.500000 here against 2.5 there.
    EXPECT_EQ(printed([&] { oaConvert::printOaParamArray(params); }), "0: a (int) 1\n"
                                                                     "1: b (double) 2.500000\n"
                                                                     "2: s (string) \n"
                                                                     "3: t (string) two words\n"
                                                                     "4: f (float) 0.123457\n"
                                                                     "5: app (app) myType : xy\n"
                                                                     "6: on (bool) true\n"
                                                                     "7: off (bool) false\n"
                                                                     "8: when \n");
}

TEST(ParamTexts, StandardViaList)
{
    oaViaParam via;
    via.setCutWidth(10);
    via.setCutHeight(12);
    via.setCutLayer(7);
    via.setCutColumns(2);
    via.setCutRows(3);
    via.setCutSpacing(oaVector(4, 5));
    via.setLayer1Enc(oaVector(1, 2));
    via.setOriginOffset(oaVector(-6, 0));
    // Vectors are written as x/y, and those never set, such as layer2Enc, read 0/0. The last two
    // arguments become layer1 and layer2, while the cut layer comes from the via's own parameters.
    const QStringList list = oaConvert::toViaParameterList(&via, QStringLiteral("M1_M2"), 8, 9);
    EXPECT_EQ(text(list.join(QLatin1Char(' '))),
              "oaType oaStdVia oaViaDefName M1_M2 layer1Enc 1/2 layer2Enc 0/0 implant1Enc 0/0 implant2Enc 0/0 "
              "layer1Offset 0/0 layer2Offset 0/0 cutSpacing 4/5 originOffset -6/0 cutWidth 10 cutHeight 12 cutLayer 7 "
              "cutColumns 2 cutRows 3 layer1 8 layer2 9");
}

TEST_F(Params, CellDataNamesTheDesignAndCarriesItsParameters)
{
    // The extra texts are taken in pairs of name and value. "odd" has no partner and is left out.
    EXPECT_EQ(items(oaConvert::toCellData(plain, {QStringLiteral("k"), QStringLiteral("v"), QStringLiteral("odd")})),
              (std::vector<std::string>{"#1=lib1", "#3=inv", "#4=layout", "k=v"}));
    // Here an empty string stays empty and spaces stay as they are, because cell data is not
    // escaped as parameter lines are.
    EXPECT_EQ(items(oaConvert::toCellData(pcell, {})),
              (std::vector<std::string>{"#1=lib1", "#3=res", "#4=layout", "a=1", "b=2.5", "s=", "t=two words", "f=0.123457",
                                        "app=myType: xy", "on=true", "off=false"}));
    oaParamArray one;
    one.append(oaParam("d", 0.1234567));
    // Names can also be passed without a design. A double is shortened to six significant digits
    // just as a float is.
    EXPECT_EQ(items(oaConvert::toCellData(oaConvert::toOaScalarName(QStringLiteral("l")), oaConvert::toOaScalarName(QStringLiteral("c")),
                                          oaConvert::toOaScalarName(QStringLiteral("v")), one)),
              (std::vector<std::string>{"#1=l", "#3=c", "#4=v", "d=0.123457"}));
}

TEST(ParamTexts, CellNames)
{
    const QList<propertyItem2> base{propertyItem2(1, QStringLiteral("lib1")), propertyItem2(3, QStringLiteral("inv")),
                                    propertyItem2(4, QStringLiteral("layout"))};
    // The library is the one passed in and the view is a layout, so neither is added to the cell's
    // name.
    EXPECT_EQ(text(oaConvert::toCellName(base, QStringLiteral("lib1"))), "inv");
    // Another library and a symbol view both show in the name, as "_symbol" and "~lib2". The item
    // numbered 2 has no effect.
    QList<propertyItem2> other{propertyItem2(1, QStringLiteral("lib2")), propertyItem2(3, QStringLiteral("inv")),
                               propertyItem2(4, QStringLiteral("symbol")), propertyItem2(2, QStringLiteral("ignored"))};
    EXPECT_EQ(text(oaConvert::toCellName(other, QStringLiteral("lib1"))), "inv_symbol~lib2");
    // The first item with a text name adds a hash, the MD5 of "w=3;": each such item contributes
    // its name, "=", its value and a semicolon.
    other << propertyItem2(QStringLiteral("w"), QStringLiteral("3"));
    EXPECT_EQ(text(oaConvert::toCellName(other, QStringLiteral("lib1"))), text(QStringLiteral("inv_symbol~lib2~") + md5("w=3;")));
    // Without a cell the name is just the view part, and without items it is empty.
    EXPECT_EQ(text(oaConvert::toCellName({propertyItem2(4, QStringLiteral("sch"))}, QString())), "_sch");
    EXPECT_EQ(text(oaConvert::toCellName({}, QString())), "");

    propertyItem2 narrowed(QStringLiteral("d"));
    // The hash is taken over the value's text, so 0.1234567 goes in as 0.123457.
    narrowed.setValue(float(0.1234567));
    propertyItem2 bare(QStringLiteral("n"));
    EXPECT_EQ(oaConvert::toHash({narrowed}), md5("d=0.123457;"));
    // An item that was never given a value is hashed with a single space in its place.
    EXPECT_EQ(oaConvert::toHash({bare, propertyItem2(1, QStringLiteral("x"))}), md5("n= ;")) << "numbered items are not hashed";
}

TEST(ParamTexts, DeviceNames)
{
    // A name without "@" means the symbol view of that cell.
    EXPECT_EQ(text(KorvaneText::toViewName(QStringLiteral("inv"))), "symbol");
    EXPECT_EQ(text(KorvaneText::toCellName(QStringLiteral("inv"))), "inv");
    // The first "@" separates view from cell, and later ones belong to the cell's name.
    EXPECT_EQ(text(KorvaneText::toViewName(QStringLiteral("sch@inv@x"))), "sch");
    EXPECT_EQ(text(KorvaneText::toCellName(QStringLiteral("sch@inv@x"))), "inv@x");
    // The symbol view is left out of the device name, so the result reads back to the same cell
    // and view by the rule above.
    EXPECT_EQ(text(KorvaneText::toDeviceName(QStringLiteral("inv"), QStringLiteral("symbol"))), "inv");
    EXPECT_EQ(text(KorvaneText::toDeviceName(QStringLiteral("inv"), QStringLiteral("sch"))), "sch@inv");
}
