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

} // namespace
