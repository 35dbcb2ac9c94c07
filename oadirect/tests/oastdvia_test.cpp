// Standard vias resolved against their definitions and named after their
// effective parameters.
#include "oastdvia.h"

#include "oatechrecords.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// Gives the digest as 32 lower-case hex digits, the form that ends a via's cell name. The bytes
// are hashed as given, so each test settles the encoding of its text itself.
QString md5(const QByteArray& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// VIA12: enclosures (5, 10) and (10, 5), cut spacing 20, a 30 by 30 cut on
// layer 15, 2 columns, 1 row, between layers 14 and 16.
oa::TechStdViaDefRecord via12Definition()
{
    // The offsets and implant enclosures are left at the record's defaults, which the hashed text
    // below writes as 0/0.
    oa::TechStdViaDefRecord def;
    def.name = QStringLiteral("VIA12");
    def.layer1 = 14;
    def.layer2 = 16;
    def.params.layer1Enc = {5, 10};
    def.params.layer2Enc = {10, 5};
    def.params.cutSpacing = {20, 20};
    def.params.cutWidth = 30;
    def.params.cutHeight = 30;
    def.params.cutLayer = 15;
    def.params.cutColumns = 2;
    def.params.cutRows = 1;
    return def;
}

oa::ViaRecord viaOf(const QString& definition)
{
    // No parameters of its own are set here, so a via from this helper resolves to those of its
    // definition. Tests that want overrides set hasParams and params on the result.
    oa::ViaRecord via;
    via.subType = 0;
    via.viaDefName = definition;
    return via;
}

OaStdVia::ResolvedStdVia resolved(const oa::ViaRecord& via, const oa::TechStdViaDefRecord& def)
{
    OaStdVia::ResolvedStdVia out;
    // The helper returns a value, so it can't use ASSERT_TRUE; after a failure the test goes on
    // with whatever `out` holds. A caller that wants no message may pass a null error pointer.
    EXPECT_TRUE(OaStdVia::resolveStdVia(via, &def, &out, nullptr));
    return out;
}

} // namespace

TEST(OaStdVia, NamesAViaAfterItsDefinitionAndParameters)
{
    const oa::TechStdViaDefRecord def = via12Definition();
    const OaStdVia::ResolvedStdVia via = resolved(viaOf(QStringLiteral("VIA12")), def);
    // This text is the whole input of the digest, so the order of the entries, the x/y pairs and
    // the semicolon after the last entry all count. One different character gives the via another
    // cell name.
    const QByteArray text = "oaType=oaStdVia;oaViaDefName=VIA12;layer1Enc=5/10;layer2Enc=10/5;implant1Enc=0/0;"
                            "implant2Enc=0/0;layer1Offset=0/0;layer2Offset=0/0;cutSpacing=20/20;originOffset=0/0;"
                            "cutWidth=30;cutHeight=30;cutLayer=15;cutColumns=2;cutRows=1;layer1=14;layer2=16;";
    EXPECT_EQ(OaStdVia::stdViaCellName(via, QStringLiteral("lib1")), QStringLiteral("VIA12~lib1~") + md5(text));
    // Without a top library its part goes together with its tilde: one tilde stands between the
    // definition's name and the digest, not two. The digest stays the same because the library
    // isn't in the hashed text.
    EXPECT_EQ(OaStdVia::stdViaCellName(via, QString()), QStringLiteral("VIA12~") + md5(text)) << "no top library";

    // The via's own parameters, completed from the definition.
    oa::ViaRecord same = viaOf(QStringLiteral("VIA12"));
    // The text holds the effective values and not where they came from, so spelling out the
    // defaults on the via must lead to the same cell.
    same.hasParams = true;
    same.params = def.params;
    EXPECT_EQ(OaStdVia::stdViaCellName(resolved(same, def), QString()), QStringLiteral("VIA12~") + md5(text))
        << "parameters equal to the defaults";
    oa::ViaRecord columns = viaOf(QStringLiteral("VIA12"));
    columns.hasParams = true;
    columns.params.cutColumns = 3;
    // Only the bits in setMask count as given by the via. With CutColumns alone, 3 replaces the
    // definition's 2, while the unmarked cutWidth resolves to 30.
    columns.params.setMask = oa::ViaParamBit::CutColumns;
    const OaStdVia::ResolvedStdVia three = resolved(columns, def);
    EXPECT_EQ(three.parameters.cutColumns, 3u);
    EXPECT_EQ(three.parameters.cutWidth, 30u) << "taken from the definition";
    // QByteArray::replace changes its object in place, so the edit is made on a copy and `text`
    // stays usable for the cases below.
    EXPECT_EQ(OaStdVia::stdViaCellName(three, QString()), QStringLiteral("VIA12~") + md5(QByteArray(text).replace("cutColumns=2", "cutColumns=3")));

    // Signs, unsigned numbers, Latin-1.
    OaStdVia::ResolvedStdVia odd = via;
    // In the hashed text U+00E9 becomes the single byte E9, and U+4E00, which Latin-1 lacks,
    // becomes a question mark. The readable front part of the name keeps both characters.
    odd.definitionName = QStringLiteral("V\u00e9\u4e00");
    odd.parameters.layer1Enc = {-5, 10};
    // The largest 32-bit value shows that the layer is written unsigned: 4294967295, where a
    // signed number would read -1.
    odd.parameters.cutLayer = 0xFFFFFFFFu;
    const QByteArray oddText = QByteArray(text)
                                   .replace("VIA12", "V\xe9?")
                                   .replace("layer1Enc=5/10", "layer1Enc=-5/10")
                                   .replace("cutLayer=15", "cutLayer=4294967295");
    EXPECT_EQ(OaStdVia::stdViaCellName(odd, QString()), odd.definitionName + QLatin1Char('~') + md5(oddText));
}

TEST(OaStdVia, ResolvesOnlyCompleteDefinitions)
{
    const oa::TechStdViaDefRecord def = via12Definition();
    // Each case starts from a copy of the complete definition and clears one field, so a refusal
    // can only come from that field.
    const auto incomplete = [&](auto change) {
        oa::TechStdViaDefRecord d = def;
        change(d);
        return d;
    };
    const struct {
        const char* name;
        oa::TechStdViaDefRecord def;
    } cases[] = {
        {"no cut layer", incomplete([](auto& d) { d.params.cutLayer = 0; })},
        {"no cut width", incomplete([](auto& d) { d.params.cutWidth = 0; })},
        {"no cut height", incomplete([](auto& d) { d.params.cutHeight = 0; })},
        {"no first layer", incomplete([](auto& d) { d.layer1 = 0; })},
        {"no second layer", incomplete([](auto& d) { d.layer2 = 0; })},
    };
    for (const auto& c : cases) {
        OaStdVia::ResolvedStdVia out;
        QString error;
        // A definition that exists but lacks a needed value is refused without a message, unlike
        // the missing definition further down, which gets one.
        EXPECT_FALSE(OaStdVia::resolveStdVia(viaOf(QStringLiteral("VIA12")), &c.def, &out, &error)) << c.name;
        EXPECT_EQ(error, QString()) << c.name << ": the caller names it";
    }
    OaStdVia::ResolvedStdVia out;
    QString error;
    // A null definition means the lookup found none. The message takes the name from the via, the
    // only place left that has it.
    EXPECT_FALSE(OaStdVia::resolveStdVia(viaOf(QStringLiteral("VIA99")), nullptr, &out, &error));
    EXPECT_EQ(error, QStringLiteral("std via definition not found: VIA99"));
    // The call above left its message in `error`. It is emptied so that the check at the end shows
    // that neither of the next two refusals writes one.
    error.clear();
    EXPECT_FALSE(OaStdVia::resolveStdVia(viaOf(QString()), &def, &out, &error)) << "no definition named";
    EXPECT_FALSE(OaStdVia::resolveStdVia(viaOf(QStringLiteral("VIA12")), &def, nullptr, &error));
    EXPECT_EQ(error, QString());
}

TEST(OaStdVia, NamesEachKindOfViaOnceAndTellsEveryParameterApart)
{
    const OaStdVia::ResolvedStdVia base = resolved(viaOf(QStringLiteral("VIA12")), via12Definition());
    const QString lib = QStringLiteral("lib1");
    using Change = void (*)(OaStdVia::ResolvedStdVia&);
    // The lambdas capture nothing, so they convert to plain function pointers. Each one changes a
    // single value that belongs in the hashed text; a new entry in that text needs a row here.
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"definition", [](OaStdVia::ResolvedStdVia& v) { v.definitionName = QStringLiteral("VIA23"); }},
        {"layer1Enc x", [](OaStdVia::ResolvedStdVia& v) { v.parameters.layer1Enc.x = -5; }},
        {"layer1Enc y", [](OaStdVia::ResolvedStdVia& v) { v.parameters.layer1Enc.y = 11; }},
        {"layer2Enc", [](OaStdVia::ResolvedStdVia& v) { v.parameters.layer2Enc.y = 6; }},
        {"implant1Enc", [](OaStdVia::ResolvedStdVia& v) { v.parameters.implant1Enc.x = 1; }},
        {"implant2Enc", [](OaStdVia::ResolvedStdVia& v) { v.parameters.implant2Enc.y = 1; }},
        {"layer1Offset", [](OaStdVia::ResolvedStdVia& v) { v.parameters.layer1Offset.x = 2; }},
        {"layer2Offset", [](OaStdVia::ResolvedStdVia& v) { v.parameters.layer2Offset.y = -2; }},
        {"cutSpacing", [](OaStdVia::ResolvedStdVia& v) { v.parameters.cutSpacing.x = 21; }},
        {"originOffset", [](OaStdVia::ResolvedStdVia& v) { v.parameters.originOffset.y = 3; }},
        {"cutWidth", [](OaStdVia::ResolvedStdVia& v) { v.parameters.cutWidth = 31; }},
        {"cutHeight", [](OaStdVia::ResolvedStdVia& v) { v.parameters.cutHeight = 29; }},
        {"cutLayer", [](OaStdVia::ResolvedStdVia& v) { v.parameters.cutLayer = 0xFFFFFFFFu; }},
        {"cutColumns", [](OaStdVia::ResolvedStdVia& v) { v.parameters.cutColumns = 3; }},
        {"cutRows", [](OaStdVia::ResolvedStdVia& v) { v.parameters.cutRows = 2; }},
        {"layer1", [](OaStdVia::ResolvedStdVia& v) { v.layer1 = 13; }},
        {"layer2", [](OaStdVia::ResolvedStdVia& v) { v.layer2 = 17; }},
    };
    // One read's names: the base first, then each changed via between two
    // more asks for the base, which must keep its own name.
    OaStdVia::StdViaNames names;
    // stdViaCellName works without the state kept in `names`, so it supplies the expected value
    // for each lookup.
    const QString baseName = OaStdVia::stdViaCellName(base, lib);
    EXPECT_EQ(names.of(base, lib), baseName);
    for (const auto& c : cases) {
        // The copy is taken afresh in each round, so changes don't pile up and every via differs
        // from the base in one value.
        OaStdVia::ResolvedStdVia changed = base;
        c.change(changed);
        const QString changedName = OaStdVia::stdViaCellName(changed, lib);
        EXPECT_NE(changedName, baseName) << c.name;
        EXPECT_EQ(names.of(changed, lib), changedName) << c.name;
        EXPECT_EQ(names.of(base, lib), baseName) << c.name;
        // The base was asked for in between, so this lookup must find the changed via again after
        // another one.
        EXPECT_EQ(names.of(changed, lib), changedName) << c.name << ", asked again";
    }
    // The library is part of the name, so a name remembered for lib1 must not be returned for the
    // same via without a library.
    EXPECT_EQ(names.of(base, QString()), OaStdVia::stdViaCellName(base, QString())) << "another top library";
    // What the name leaves out does not make another kind.
    OaStdVia::ResolvedStdVia withImplant = base;
    // Neither implant1 nor setMask appears in the hashed text, so vias that differ only there
    // share one cell.
    withImplant.implant1 = 9;
    withImplant.parameters.setMask = 0;
    EXPECT_EQ(names.of(withImplant, lib), baseName);
}
