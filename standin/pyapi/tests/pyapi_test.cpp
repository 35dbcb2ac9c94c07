// The recording table and the fake-object registry that stand in for Korvane.
#include "recordingtable.h"

#include <gtest/gtest.h>

using namespace pyapi;

// Each case makes one object labelled x, frees it through the listed classes in order and compares
// the whole list of violations, so an extra note fails just like a missing one.
TEST(FakeObjects, NotesEveryWrongFree)
{
    struct Case {
        const char* name;
        bool owned;
        const char* madeAs;
        std::vector<const char*> freedAs; // deleter classes, in order; "" frees a pointer the registry never made
        QStringList violations;
    };
    // The expected texts repeat the messages of FakeObjects::free word for word, so both must
    // change together. The first row guards against false alarms.
    const std::vector<Case> cases = {
        {"owned, freed once by its own class", true, "stringList", {"stringList"}, {}},
        {"owned, freed twice", true, "stringList", {"stringList", "stringList"}, {"x was freed twice"}},
        {"borrowed, freed", false, "layout", {"layout"}, {"x is Korvane's own and was freed through the deleter of layout"}},
        {"owned, freed by another class", true, "stringList", {"intList"}, {"x was freed through the deleter of intList"}},
        {"unknown pointer", true, "stringList", {""}, {"the deleter of stringList was called with unknown 0x1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Violations accumulate in a registry, so each case needs a new one.
        FakeObjects objects;
        void* object = objects.make(QString::fromUtf8(c.madeAs), c.owned, QStringLiteral("x"));
        for (const char* deleterClass : c.freedAs) {
            if (*deleterClass)
                objects.free(object, QString::fromUtf8(deleterClass));
            else
                objects.free(reinterpret_cast<void*>(0x1), QString::fromUtf8(c.madeAs));
        }
        EXPECT_EQ(objects.violations(), c.violations);
    }
    // Null has its own check because the rows above can free only the made object or the fixed
    // address 0x1.
    FakeObjects objects;
    objects.free(nullptr, QStringLiteral("strans"));
    EXPECT_EQ(objects.violations(), QStringList{QStringLiteral("the deleter of strans was called with a null pointer")});
}

// Of the three objects only "leaked" may be listed: the first is freed and the layout is borrowed.
TEST(FakeObjects, ListsOwnedObjectsNotFreed)
{
    FakeObjects objects;
    void* freed = objects.make(QStringLiteral("strans"), true);
    objects.make(QStringLiteral("strans"), true, QStringLiteral("leaked"));
    objects.make(QStringLiteral("layout"), false);
    objects.free(freed, QStringLiteral("strans"));
    EXPECT_EQ(objects.unfreed(), QStringList{QStringLiteral("leaked")});
    // Still has its name after the free, because entries are kept; the number is 1 as it was made
    // first.
    EXPECT_EQ(objects.describe(freed), QStringLiteral("strans#1"));
    EXPECT_EQ(objects.describe(nullptr), QStringLiteral("null"));
}

// Calls slots through the raw pointer array. Each cast must repeat the catalogue's signature
// exactly, since nothing checks it and a mismatch is undefined behaviour.
TEST(RecordingTable, RecordsTypedArgumentsAndReturnsConfiguredResults)
{
    RecordingTable table;
    auto slot = [&table](int n) { return static_cast<void* const*>(table.table())[n]; };
    // Expected to be the first object the registry makes, hence stringList#1 in the transcript.
    void* list = reinterpret_cast<void* (*)()>(slot(1594))();
    reinterpret_cast<void (*)(void*, int, QString)>(slot(1600))(list, -1, QStringLiteral("x\"y"));
    EXPECT_EQ(reinterpret_cast<int (*)(void*)>(slot(1606))(list), 1606) << "default results name their slot";
    table.setResult(1606, 3);
    EXPECT_EQ(reinterpret_cast<int (*)(void*)>(slot(1606))(list), 3);
    // 4000000000 is above the largest int, 2147483647, so the transcript shows that the argument
    // was kept as unsigned.
    reinterpret_cast<void (*)(void*, unsigned, QPoint)>(slot(1099))(nullptr, 4000000000u, QPoint(1, -2));
    // Without this call the list would still be reported by unfreed below.
    reinterpret_cast<void (*)(void*)>(slot(1595))(list);
    QStringList texts;
    for (const Call& call : table.calls())
        texts << table.describe(call);
    // Results are not logged: the two calls of 1606 returned 1606 and 3 but leave identical lines.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("slot 1594 ()"), QStringLiteral("slot 1600 (ptr stringList#1, int -1, QString \"x\\\"y\")"),
                                  QStringLiteral("slot 1606 (ptr stringList#1)"), QStringLiteral("slot 1606 (ptr stringList#1)"),
                                  QStringLiteral("slot 1099 (ptr null, unsigned 4000000000, QPoint (1,-2))"),
                                  QStringLiteral("slot 1595 (ptr stringList#1)")}));
    EXPECT_EQ(table.objects().violations(), QStringList());
    EXPECT_EQ(table.objects().unfreed(), QStringList());
    // Walks all 1701 indices, since a function without info, or info without a function, would
    // mean the table and the catalogue disagree.
    for (int n = 0; n < kSlotCount; ++n)
        EXPECT_EQ(slot(n) != nullptr, table.isCatalogued(n)) << "slot " << n << ": slots the catalogue does not know stay empty";
}
