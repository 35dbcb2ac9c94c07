// The design plan's string list: the cell name, the texts of the text shapes
// (the shapes' own list, referred to) and the other strings, each object
// naming its strings by their index in that order.

#include "oawritedesignplan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The strings in the order the string table takes them.
QStringList inTableOrder(const oa::DesignPlan& plan)
{
    QStringList out;
    for (const oa::StringRun& run : plan.stringRuns())
        for (qsizetype i = 0; i < run.count; ++i)
            out.append(run.first[i].toString());
    return out;
}

TEST(DesignPlan, StringIndicesCountTheTextsBeforeThem)
{
    const QString a = QStringLiteral("a"), b = QStringLiteral("b");
    const std::vector<QStringView> texts{a, b};
    oa::WriteInstRecord inst;
    inst.name = QStringLiteral("I1");
    inst.library = QStringLiteral("lib");
    inst.cell = QStringLiteral("inv");
    inst.view = QStringLiteral("symbol");
    oa::WriteConnectivity c;
    c.nets.append(oa::WriteNetRecord{QStringLiteral("n1")});
    const oa::DesignPlan plan = oa::planDesign(QStringLiteral("top"), texts, {inst}, c);

    const QStringList all = inTableOrder(plan);
    EXPECT_EQ(all, (QStringList{"top", "a", "b", "lib", "inv", "symbol", "I1", "n1"}));
    EXPECT_EQ(plan.textsAt, 1);
    EXPECT_EQ(plan.textCount, 2);
    const struct {
        const char* name;
        qsizetype index;
        const char* text;
    } cases[] = {
        {"cell name", 0, "top"},
        {"first text", plan.textsAt, "a"},
        {"last text", plan.textsAt + 1, "b"},
        {"master library", plan.masterLib.value(0, -1), "lib"},
        {"master cell", plan.masterCell.value(0, -1), "inv"},
        {"master view", plan.masterView.value(0, -1), "symbol"},
        {"instance name", plan.instName.value(0, -1), "I1"},
        {"net name", plan.netName.value(0, -1), "n1"},
    };
    for (const auto& row : cases) {
        ASSERT_GE(row.index, 0) << row.name;
        EXPECT_EQ(plan.string(row.index), QLatin1String(row.text)) << row.name;
        EXPECT_EQ(all.value(row.index), QLatin1String(row.text)) << row.name;
    }
}

TEST(DesignPlan, AMasterIsItsLibraryCellAndViewTogether)
{
    const auto inst = [](const char* library, const char* cell, const char* view) {
        oa::WriteInstRecord i;
        // Each text made afresh: equal names in separate strings are one master.
        i.library = QString::fromLatin1(library);
        i.cell = QString::fromLatin1(cell);
        i.view = QString::fromLatin1(view);
        return i;
    };
    const QList<oa::WriteInstRecord> instances{inst("lib", "inv", "symbol"), inst("lib", "inv", "layout"),
        inst("other", "inv", "symbol"), inst("lib", "inv", "symbol"), inst("a\x1f" "b", "c", "v"),
        inst("a", "b\x1f" "c", "v"), inst("other", "inv", "symbol")};
    const oa::DesignPlan plan = oa::planDesign(QStringLiteral("top"), {}, instances, {});
    EXPECT_EQ(plan.instMaster, (QList<quint32>{0, 1, 2, 0, 3, 4, 2}));
    ASSERT_EQ(plan.masterCell.size(), 5);
    EXPECT_EQ(plan.string(plan.masterLib[2]), QLatin1String("other"));
    EXPECT_EQ(plan.string(plan.masterView[1]), QLatin1String("layout"));
}

} // namespace
