// Library definition lists: what the kit reads from lib.defs, which libraries
// it opens, and what it writes back.
#include "kittest.h"

#include <QDir>
#include <QFile>

namespace {

// Writes the list's direct members in order, one string each; an included list shows as its path,
// and its own definitions are not followed.
std::vector<std::string> members(const oaLibDefList* list)
{
    std::vector<std::string> out;
    oaIter<oaLibDefListMem> it(list->getMembers());
    while (oaLibDefListMem* member = it.getNext()) {
        if (member->getType() == oacLibDefType) {
            oaScalarName name;
            oaString path;
            static_cast<oaLibDef*>(member)->getLibName(name);
            static_cast<oaLibDef*>(member)->getLibPath(path);
            out.push_back("DEFINE " + text(name) + ' ' + text(path));
        } else {
            oaString path;
            static_cast<oaLibDefListRef*>(member)->getRefListPath(path);
            out.push_back("REF " + text(path));
        }
    }
    return out;
}

QByteArray readFile(const QString& file)
{
    QFile in(file);
    // An unreadable file gives a marker, so a missing file cannot pass for an empty one where a
    // test expects no content.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(unreadable)");
}

} // namespace

TEST_F(KitTest, ReadsDefinitionsAndIncludesAndOpensTheLibrariesThatExist)
{
    const std::string root = home.root().toStdString();
    makeLibrary(QStringLiteral("libs/a"));
    makeLibrary(QStringLiteral("libs/b"));
    qputenv("OAKIT_TEST_ROOT", QFile::encodeName(home.root()));
    write(QStringLiteral("sub.defs"), "DEFINE b libs/b\n");
    // Relative paths come out under the root, the keyword also works in lower case, and ASSIGN
    // adds no member. gone and missing.defs stay in the list though neither exists; only find
    // tells them apart.
    write(QStringLiteral("lib.defs"), "# libraries\n"
                                      "DEFINE a $OAKIT_TEST_ROOT/libs/a\n"
                                      "define gone libs/none\n"
                                      "INCLUDE sub.defs\n"
                                      "SOFTINCLUDE missing.defs\n"
                                      "ASSIGN a libMode shared\n");
    oaLibDefList::openLibs();

    const oaLibDefList* top = oaLibDefList::getTopList();
    ASSERT_TRUE(top);
    oaString full;
    top->getFullPath(full);
    EXPECT_EQ(text(full), root + "/lib.defs");
    EXPECT_EQ(members(top), (std::vector<std::string>{"DEFINE a " + root + "/libs/a", "DEFINE gone " + root + "/libs/none",
                                                     "REF " + root + "/sub.defs", "REF " + root + "/missing.defs"}));
    EXPECT_TRUE(oaLibDefList::find((root + "/sub.defs").c_str()));
    EXPECT_FALSE(oaLibDefList::find((root + "/missing.defs").c_str()));
    EXPECT_TRUE(oaLib::find(name("a")));
    EXPECT_TRUE(oaLib::find(name("b"))) << "libraries of included lists are opened";
    EXPECT_FALSE(oaLib::find(name("gone"))) << "a definition without a library directory opens nothing";
}

TEST_F(KitTest, SavingKeepsEveryLineItDoesNotUnderstand)
{
    // Holds a comment, lines of other kinds, a blank line and uneven spacing, so that a save that
    // rebuilt the text from its definitions would fail the comparison. The path ./a must also come
    // back as written, not made absolute.
    const QByteArray original = "-- kept comment\nASSIGN x libMode shared\nUNDEFINE old\nDEFINE a ./a\n\n   strange   words\n";
    const QString file = write(QStringLiteral("lib.defs"), original);
    oaLibDefList::openLibs();
    oaLibDefList* top = oaLibDefList::getTopList();
    ASSERT_TRUE(top);
    oaLibDef::create(top, name("c"), "/data/c");
    top->save();
    EXPECT_EQ(readFile(file), original + "DEFINE c /data/c\n");

    // The refusal comes at create, before a save can touch the file.
    EXPECT_THROW(oaLibDef::create(top, name("d"), "/a path/with blank"), oaException)
        << "a path lib.defs cannot hold is refused, not written broken";
}

TEST_F(KitTest, ListsThatIncludeEachOtherAreReadOnce)
{
    makeLibrary(QStringLiteral("x"));
    // a.defs leads to b.defs and back to a.defs; reading ends only if a list already read is not
    // entered again, and b.defs must still deliver its own x.
    write(QStringLiteral("a.defs"), "INCLUDE b.defs\n");
    write(QStringLiteral("b.defs"), "INCLUDE a.defs\nDEFINE x x\n");
    oaLibDefList::openLibs(path(QStringLiteral("a.defs")).toUtf8().constData());
    EXPECT_TRUE(oaLibDefList::find(path(QStringLiteral("b.defs")).toUtf8().constData()));
    EXPECT_TRUE(oaLib::find(name("x")));
}

TEST_F(KitTest, TheListSearchPrefersTheWorkingDirectoryAndKeepsTheTopListWhenItFindsNone)
{
    write(QStringLiteral("lib.defs"));
    QDir().mkpath(path(QStringLiteral("work")));
    write(QStringLiteral("work/lib.defs"));
    QDir::setCurrent(path(QStringLiteral("work")));
    oaLibDefList::openLibs();
    oaString full;
    oaLibDefList::getTopList()->getFullPath(full);
    EXPECT_EQ(text(full), path(QStringLiteral("work/lib.defs")).toStdString());

    // With both files gone the search finds nothing, and a top list must still be set from the
    // earlier call.
    QFile::remove(path(QStringLiteral("work/lib.defs")));
    QFile::remove(path(QStringLiteral("lib.defs")));
    oaLibDefList::openLibs();
    EXPECT_TRUE(oaLibDefList::getTopList());
}

TEST_F(KitTest, WriteModeGivesAnEmptyListThatSaveWrites)
{
    const QString file = path(QStringLiteral("new/lib.defs"));
    QDir().mkpath(path(QStringLiteral("new")));
    // Mode 'w' accepts a file that does not exist, while 'r' throws for one at the end; only the
    // directory is made beforehand.
    oaLibDefList* list = oaLibDefList::get(file.toUtf8().constData(), 'w');
    ASSERT_TRUE(list);
    EXPECT_TRUE(members(list).empty());
    list->save();
    EXPECT_EQ(readFile(file), QByteArray());
    EXPECT_THROW(oaLibDefList::get(path(QStringLiteral("none.defs")).toUtf8().constData(), 'r'), oaException);
}

TEST_F(KitTest, AnArmedCallFailsOnceWithItsMessageAndEveryCallIsLogged)
{
    write(QStringLiteral("lib.defs"));
    oaLibDefList::openLibs();
    // Drops the calls made so far, so that the count and the first log entry cover only what
    // follows. failNext itself is not logged, or it would be the front entry.
    oakit::clearCallLog();
    oakit::failNext("oaLibDefList::save", "disk full");
    try {
        oaLibDefList::getTopList()->save();
        FAIL() << "save did not fail";
    } catch (const oaException& e) {
        EXPECT_EQ(text(e.getMsg()), "disk full");
    }
    EXPECT_NO_THROW(oaLibDefList::getTopList()->save());
    // The armed call that threw counts as well as the one that succeeded: 1 + 1 = 2.
    EXPECT_EQ(oakit::callCount("oaLibDefList::save"), 2);
    EXPECT_EQ(oakit::callLog().front(), "oaLibDefList::getTopList");

    // The third argument picks the exception class thrown, here the language one instead of
    // oaException.
    oakit::failNext("oaLib::find", "binding", oakit::Failure::LangException);
    EXPECT_THROW(oaLib::find(name("a")), oaLang::oaLangException);
}
