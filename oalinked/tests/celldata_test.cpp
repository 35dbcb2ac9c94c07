// Korvane's cell texts in the kit's cell DM data, and removing cells and
// views.
#include "linkedtest.h"
#include "oapluginmain.h"

#include <QFileInfo>

namespace {

// Gives a test a fresh lib1 with two cells: inv has a layout and a symbol, nand a layout alone.
// Neither cell has DM data at the start, so a test that needs properties calls seedProps first and
// reads the result back through props.
class CellData : public LinkedTest {
protected:
    CellData()
    {
        // The path is kept because removals are judged by what is left on disk under it.
        libDir = makeLibrary(QStringLiteral("lib1"), {QStringLiteral("inv/layout/layout.oa"), QStringLiteral("inv/symbol/symbol.oa"),
                                                      QStringLiteral("nand/layout/layout.oa")});
        defineLibraries({QStringLiteral("DEFINE lib1 ") + libDir});
    }

    // "name:type:value" of each property of the cell's DM data, or "none".
    std::vector<std::string> props(const char* cell)
    {
        const oaScalarName lib = oaConvert::toOaScalarName(QStringLiteral("lib1"));
        const oaScalarName cellName = oaConvert::toOaScalarName(QString::fromLatin1(cell));
        // Asked before the open, so a cell without DM data gives the single entry "none". That
        // stays distinct from existing data with no properties, which gives an empty vector.
        if (!oaCellDMData::exists(lib, cellName))
            return {"none"};
        oaCellDMData* data = oaCellDMData::open(lib, cellName, 'r');
        std::vector<std::string> out;
        oaIter<oaProp> it(data->getProps());
        while (oaProp* prop = it.getNext()) {
            oaString name, value, type;
            prop->getName(name);
            prop->getValue(value);
            // The cast is valid just for this property type. Other types leave the string empty,
            // which is why a string property reads "note::kept" with two colons in a row.
            if (prop->getType() == oacAppPropType)
                static_cast<oaAppProp*>(prop)->getAppType(type);
            // The explicit length keeps zero bytes inside a binary value, where a plain C string
            // conversion would stop at the first one.
            out.push_back(std::string(name) + ':' + std::string(type) + ':' + std::string(value, value.getLength()));
        }
        data->close();
        return out;
    }

    // Leaves five properties on inv whose order the tests rely on: two named KorvaneData with
    // other properties between them, and one that differs from that name in case and app type.
    // Mode 'a' creates the data if inv has none yet.
    void seedProps()
    {
        oaCellDMData* data = oaCellDMData::open(oaConvert::toOaScalarName(QStringLiteral("lib1")),
                                                oaConvert::toOaScalarName(QStringLiteral("inv")), 'a');
        const unsigned char old[] = {'o', 'l', 'd'};
        oaAppProp::create(data, "KorvaneData", "Korvane", oaByteArray(old, 3));
        oaStringProp::create(data, "note", "kept");
        oaAppProp::create(data, "korvanedata", "Other", oaByteArray(old, 3));
        // A second property of the same name, holding just "ol" because the length is 2. Code that
        // handled the first match alone would leave this one behind.
        oaAppProp::create(data, "KorvaneData", "Korvane", oaByteArray(old, 2));
        oaIntProp::create(data, "count", 4);
        data->save();
        data->close();
    }

    oaPlugInMain plugin;
    QString libDir;
};

} // namespace

TEST_F(CellData, WritingReplacesEveryPropertyOfThatNameAndKeepsTheOthers)
{
    seedProps();
    // The accented letter must come back as the single byte e9, so the text is stored as Latin-1;
    // UTF-8 would give two bytes. The new property lands at the end instead of in the place of an
    // old one.
    plugin.writeLayoutData(QStringLiteral("lib1"), QStringLiteral("inv"), QStringLiteral("new \u00e9"));
    EXPECT_EQ(props("inv"), (std::vector<std::string>{"note::kept", "korvanedata:Other:old", "count::4",
                                                      "KorvaneData:Korvane:new \xe9"}));

    // A null layout text removes the property and leaves no empty one, unlike the CDF text below.
    plugin.writeLayoutData(QStringLiteral("lib1"), QStringLiteral("inv"), QString());
    EXPECT_EQ(props("inv"), (std::vector<std::string>{"note::kept", "korvanedata:Other:old", "count::4"}));

    // Written twice to show that the second write replaces the first: three kept properties plus
    // one cdfData make 4, where a duplicate would make 5.
    plugin.writeCdfData(QStringLiteral("lib1"), QStringLiteral("inv"), QString());
    plugin.writeCdfData(QStringLiteral("lib1"), QStringLiteral("inv"), QString());
    EXPECT_EQ(props("inv").back(), "cdfData:ILList:") << "an empty CDF text stays as an empty property";
    EXPECT_EQ(props("inv").size(), 4u);

    plugin.writeLayoutData(QStringLiteral("lib1"), QStringLiteral("nand"), QStringLiteral("x"));
    EXPECT_EQ(props("nand"), std::vector<std::string>{"KorvaneData:Korvane:x"}) << "DM data is made when the cell has none";
}

TEST_F(CellData, RemovingLayoutDataTouchesOnlyCellsThatHaveIt)
{
    // Removing from a cell without DM data must not create that data as a side effect, so the
    // answer stays "none".
    plugin.removeLayoutData(QStringLiteral("lib1"), QStringLiteral("nand"));
    EXPECT_EQ(props("nand"), std::vector<std::string>{"none"});
    seedProps();
    plugin.removeLayoutData(QStringLiteral("lib1"), QStringLiteral("inv"));
    EXPECT_EQ(props("inv"), (std::vector<std::string>{"note::kept", "korvanedata:Other:old", "count::4"}));
}

TEST_F(CellData, RemovingViewsAndCellsTakesAndGivesBackWriteAccess)
{
    const oaLib* lib = oaLib::find(oaConvert::toOaScalarName(QStringLiteral("lib1")));
    // A view that does not exist is the early way out, and it too must leave the library without
    // an access level.
    plugin.removeView(QStringLiteral("lib1"), QStringLiteral("inv"), QStringLiteral("none"));
    EXPECT_EQ(lib->getAccessLevel(), oacNoLibAccessLevel);
    // Removing one view deletes its directory but must leave the sibling layout of the same cell.
    plugin.removeView(QStringLiteral("lib1"), QStringLiteral("inv"), QStringLiteral("symbol"));
    EXPECT_FALSE(QFileInfo::exists(libDir + QStringLiteral("/inv/symbol")));
    EXPECT_TRUE(QFileInfo::exists(libDir + QStringLiteral("/inv/layout/layout.oa")));
    plugin.removeCell(QStringLiteral("lib1"), QStringLiteral("nand"));
    EXPECT_FALSE(QFileInfo::exists(libDir + QStringLiteral("/nand")));
    // Joined to the library path, this name would mean the parent directory, which holds the
    // library itself. The surviving .oalib file shows that nothing was deleted.
    plugin.removeCell(QStringLiteral("lib1"), QStringLiteral(".."));
    EXPECT_TRUE(QFileInfo::exists(libDir + QStringLiteral("/.oalib"))) << "no name leads out of the library";
    EXPECT_EQ(lib->getAccessLevel(), oacNoLibAccessLevel);

    // An unknown library is reported by removeView but passed over in silence by removeCell.
    EXPECT_EQ(printed([&] { plugin.removeView(QStringLiteral("nolib"), QStringLiteral("c"), QStringLiteral("v")); }),
              "ERROR (removeView): e \n");
    EXPECT_EQ(printed([&] { plugin.removeCell(QStringLiteral("nolib"), QStringLiteral("c")); }), "");
}

TEST_F(CellData, AReadOnlyLibraryIsOpenedAgainBeforeAChange)
{
    // Defined read-only: opened again from lib.defs, and still refused.
    const QString ro = makeLibrary(QStringLiteral("ro"), {QStringLiteral("c/layout/layout.oa")}, true);
    defineLibraries({QStringLiteral("DEFINE ro ") + ro});
    EXPECT_EQ(printed([&] { plugin.writeLayoutData(QStringLiteral("ro"), QStringLiteral("c"), QStringLiteral("x")); }),
              "ERROR (writeLayoutData): library ro is read-only \n");
    // One close shows that the library was closed and opened again a single time before the write
    // was refused.
    EXPECT_EQ(oakit::callCount("oaLib::close"), 1);

    // Known to the kit but defined nowhere: it cannot be opened again.
    const QString loose = makeLibrary(QStringLiteral("loose"), {QStringLiteral("c/layout/layout.oa")}, true);
    // Opened straight through the kit with no DEFINE line, so the name can be found but lib.defs
    // has no path for it.
    oaLib::open(oaConvert::toOaScalarName(QStringLiteral("loose")), oaConvert::toOaPath(loose));
    EXPECT_EQ(printed([&] { plugin.writeCdfData(QStringLiteral("loose"), QStringLiteral("c"), QStringLiteral("x")); }),
              "ERROR (writeCdfData): e \n");
    EXPECT_EQ(printed([&] { plugin.removeView(QStringLiteral("loose"), QStringLiteral("c"), QStringLiteral("layout")); }),
              "ERROR (removeView): e \n");
    EXPECT_TRUE(QFileInfo::exists(loose + QStringLiteral("/c/layout/layout.oa")));
}

TEST_F(CellData, KitFailuresAndDebugOutput)
{
    // Pairs the expected output with the operation, since the message must carry the name of the
    // method that failed as well as the kit's text.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"ERROR (removeView): boom \n", [&] { plugin.removeView(QStringLiteral("lib1"), QStringLiteral("inv"), QStringLiteral("layout")); }},
        {"ERROR (removeCell): boom \n", [&] { plugin.removeCell(QStringLiteral("lib1"), QStringLiteral("inv")); }},
        {"ERROR (removeLayoutData): boom \n", [&] { plugin.removeLayoutData(QStringLiteral("lib1"), QStringLiteral("inv")); }},
        {"ERROR (writeLayoutData): boom \n", [&] { plugin.writeLayoutData(QStringLiteral("lib1"), QStringLiteral("inv"), QStringLiteral("t")); }},
        {"ERROR (writeCdfData): boom \n", [&] { plugin.writeCdfData(QStringLiteral("lib1"), QStringLiteral("inv"), QStringLiteral("t")); }},
    };
    for (const auto& [expected, operation] : cases) {
        // Armed again for each round because it makes one call fail. The operations look up the
        // library by this call, so they stop before they change anything.
        oakit::failNext("oaLib::find", "boom");
        EXPECT_EQ(printed(operation), expected);
    }
    // The first two operations would have deleted this file had they gone on after the failed
    // lookup.
    EXPECT_TRUE(QFileInfo::exists(libDir + QStringLiteral("/inv/layout/layout.oa")));

    // Seeded after the failures so that the write below has old properties to walk through and
    // print.
    seedProps();
    oaConvert::debug = true;
    const std::string out = printed([&] { plugin.writeLayoutData(QStringLiteral("lib1"), QStringLiteral("inv"), QStringLiteral("abc")); });
    EXPECT_NE(out.find("cell DM prop (KorvaneData): old\ncell DM proname (AppProp)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("cell DM prop (count): 4\ncell DM proname (IntProp)\n"), std::string::npos) << out;
    // The 3 is the length of the text "abc".
    EXPECT_NE(out.find("write 3 (lib1/inv) abc\n"), std::string::npos) << out;
}
