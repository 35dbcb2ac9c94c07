// Every library of the real corpus opened by the kit: its cell views listed
// and their designs and technology read through the native reader.
#include "kittest.h"

#include "oadatabase.h"
#include "shareddata.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cstdio>

namespace {

// A design read from its layout file holds what the native reader decodes:
// its figures, instances, vias, nets, terminals (once per name), pins and
// boundary.
void expectContentOfFile(const oaDesign* design, const QString& file)
{
    // The file is decoded a second time here, apart from the kit's own open, and serves as the
    // reference for the counts below. The assertions leave only this helper when they fail, so the
    // caller's loop goes on to the next file.
    oa::OaDatabase db;
    ASSERT_TRUE(db.load(file));
    const oaBlock* block = design->getTopBlock();
    ASSERT_TRUE(block);
    // Shape views with a subtype above 15 are left out of the reference count, because the kit's
    // getShapes is not expected to list them. Counting db.shapes() whole would make the equality
    // fail on a file that has such records.
    const auto shapes = std::count_if(db.shapes().begin(), db.shapes().end(), [](const oa::ShapeView& s) { return s.subType() <= 15; });
    EXPECT_EQ(block->getShapes().getCount(), unsigned(shapes));
    EXPECT_EQ(block->getInsts().getCount(), unsigned(db.instances().size()));
    EXPECT_EQ(block->getVias().getCount(), unsigned(db.vias().size()));
    // An upper bound and not an equality: the file may hold several records for one terminal name,
    // which the kit lists once. Three records under two names, say, give 2 <= 3.
    EXPECT_LE(block->getTerms().getCount(), unsigned(db.terms().size()));
    EXPECT_LE(block->getPins().getCount(), unsigned(db.pins().size()));
    // The comparison turns into 0 or 1, so a block with terminals must list at least one net that
    // is not implicit, while a block without terminals passes with no nets.
    EXPECT_GE(block->getNets(oacNetIterNotImplicit).getCount(), unsigned(block->getTerms().getCount() > 0));
    EXPECT_EQ(oaPRBoundary::find(block) != nullptr, db.hasPrBoundary());
}

// The corpus's library directories, sorted.
QStringList libraryDirs(const QString& corpus)
{
    QStringList dirs;
    // The marker file's name starts with a dot, so QDir::Hidden is needed for the iterator to
    // report it on Unix systems. Each hit stands for one library, and the directory that holds it
    // is what gets collected.
    QDirIterator it(corpus, {QStringLiteral(".oalib")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        dirs << QFileInfo(it.next()).absolutePath();
    // QDirIterator promises no order. Sorting keeps the index of a library, and so its lib<i> name
    // in the tests, the same from run to run.
    dirs.sort();
    return dirs;
}

} // namespace

TEST_F(KitTest, OpensEveryCorpusLibraryAndReadsItsFiles)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QStringList dirs = libraryDirs(corpus);
    // With no libraries the loops below would have nothing to compare, so an empty list stops the
    // test here.
    ASSERT_FALSE(dirs.isEmpty());

    int designs = 0;
    int layouts = 0;
    int properties = 0;
    for (int i = 0; i < dirs.size(); ++i) {
        // Libraries are named by their index, lib0, lib1 and so on, so two directories with the
        // same last path component do not clash. The trace on the next line puts the real
        // directory into failure messages.
        const std::string libName = "lib" + std::to_string(i);
        SCOPED_TRACE(dirs[i].toStdString());
        oaLib* lib = oaLib::open(name(libName.c_str()), dirs[i].toUtf8().constData());
        ASSERT_TRUE(lib);
        oaIter<oaCell> cells(lib->getCells());
        while (oaCell* cell = cells.getNext()) {
            oaScalarName cellName;
            cell->getName(cellName);
            // Opening cell data for reading throws when the cell has none, so existence is asked
            // first. An exception inside the block then points to data that is there but cannot be
            // read.
            if (oaCellDMData::exists(name(libName.c_str()), cellName)) {
                try {
                    oaCellDMData* data = oaCellDMData::open(name(libName.c_str()), cellName, 'r');
                    properties += int(data->getProps().getCount());
                    data->close();
                } catch (const oaException& e) {
                    ADD_FAILURE() << text(cellName) << "/data.dm: " << text(e.getMsg());
                }
            }
            oaIter<oaCellView> views(cell->getCellViews());
            while (oaCellView* cv = views.getNext()) {
                oaScalarName viewName;
                cv->getView()->getName(viewName);
                // The try block sits inside the loop so that a view that throws is recorded with
                // its cell and view name and the walk carries on. A null design is different: the
                // assertion ends the whole test.
                try {
                    oaDesign* design = oaDesign::open(name(libName.c_str()), cellName, viewName, 'r');
                    ASSERT_TRUE(design);
                    oaIter<oaDMFile> files(cv->getDMFiles());
                    while (oaDMFile* file = files.getNext()) {
                        oaString fileName, filePath;
                        file->getName(fileName);
                        file->getPath(filePath);
                        // Each view's design is opened, but only a file named layout.oa has its
                        // contents compared. That is why designs and layouts are counted apart.
                        if (text(fileName) != "layout.oa")
                            continue;
                        SCOPED_TRACE(text(filePath));
                        expectContentOfFile(design, QString::fromStdString(text(filePath)));
                        ++layouts;
                    }
                    design->close();
                    ++designs;
                } catch (const oaException& e) {
                    ADD_FAILURE() << text(cellName) << '/' << text(viewName) << ": " << text(e.getMsg());
                }
            }
        }
        if (oaTech::exists(lib)) {
            // The pointer starts as null so that an open that throws also fails the check after
            // it, instead of leaving an unset value to be tested.
            oaTech* tech = nullptr;
            EXPECT_NO_THROW(tech = oaTech::open(lib, 'r'));
            EXPECT_TRUE(tech);
        }
    }
    // The lower limits guard against a walk that passes because it found little to do, for example
    // when views are no longer listed or the name test stops matching.
    EXPECT_GT(designs, 300);
    EXPECT_GT(layouts, 100);
    EXPECT_GT(properties, 0) << "cell DM data is read with its properties";
}

// Properties name their instance by its row in the file; deleted rows, which
// are not listed, set rows apart from positions (8 of the 22 rows here).
TEST_F(KitTest, InstancePropertiesStayOnTheirInstances)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QString file = corpus + QStringLiteral("/c9saunders-ece571comparator/OR3_3x/schematic/sch.oa");
    oa::OaDatabase db;
    ASSERT_TRUE(db.load(file));
    ASSERT_TRUE(oaLib::open(name("cmp"), (corpus + QStringLiteral("/c9saunders-ece571comparator")).toUtf8().constData()));
    oaDesign* design = oaDesign::open(name("cmp"), name("OR3_3x"), name("schematic"), 'r');
    ASSERT_TRUE(design);
    int owners = 0;
    for (const oa::InstanceView record : db.instances()) {
        // The owner index is compared with the record's row, not with its place in the loop. If
        // row 0 were deleted, the first listed instance would have row 1, and counting by place
        // would give it the properties of another row.
        const auto props = std::count_if(db.props().begin(), db.props().end(), [&](const oa::PropRecord& p) {
            return p.ownerType == 18 && p.ownerIndex == quint32(record.row());
        });
        // Adds one for an instance that has properties, however many they are, so owners counts
        // instances.
        owners += props > 0;
        // The reader's record and the kit's instance are matched by name, so the check does not
        // depend on both sides listing instances in the same order.
        const oaInst* inst =
            oaInst::find(design->getTopBlock(), oaSimpleName(oaNativeNS(), record.name().toUtf8().constData()));
        ASSERT_TRUE(inst) << record.name().toStdString();
        EXPECT_EQ(inst->getProps().getCount(), unsigned(props)) << record.name().toStdString();
    }
    EXPECT_EQ(owners, 8); // the transistors, not the pins
    design->close();
}

// A block keeps the box its file stores until what it holds changes; then
// its box is that of its figures again.
TEST_F(KitTest, ABlockKeepsItsStoredBoxUntilItsFiguresChange)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    ASSERT_TRUE(oaLib::open(name("cmp"), (corpus + QStringLiteral("/c9saunders-ece571comparator")).toUtf8().constData()));
    oaDesign* design = oaDesign::open(name("cmp"), name("INV_3x"), name("layout"), 'a');
    ASSERT_TRUE(design);
    oaBlock* block = design->getTopBlock();
    oaBox box;
    block->getBBox(box);
    EXPECT_EQ(std::vector<int>({box.left(), box.bottom(), box.right(), box.top()}), std::vector<int>({-980, 0, 4834, 15355}))
        << "as the file stores it";

    // The new rectangle lies far beyond the stored right edge of 4834 and top edge of 15355, so a
    // block box that reaches 100010 can only have taken it in.
    oaRect* far = oaRect::create(block, 1, 0, oaBox(100000, 100000, 100010, 100010));
    block->getBBox(box);
    EXPECT_EQ(box.right(), 100010);
    EXPECT_EQ(box.top(), 100010);
    far->destroy();
    block->getBBox(box);
    // The box is only required to have shrunk, not to equal the stored one: after a change it is
    // worked out from the figures, and these need not span the box in the file.
    EXPECT_LT(box.right(), 100000);
    design->close();
}

// The instance terminals the kit holds for each corpus design against the
// text dump's: all of them, but those of vector bits, which the kit makes
// from their vector. Prints the table.
TEST_F(KitTest, InstanceTerminalsPerViewMatchTheDump)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QStringList dirs = libraryDirs(corpus);
    // The two patterns must capture an instance name in the same spelling, since names taken from
    // inst lines are looked up for instTerm lines. This one takes the name unquoted up to the next
    // space, the other takes it from between quotes.
    static const QRegularExpression bitInst(QStringLiteral("^inst (\\S+) at .* vectorBit "));
    static const QRegularExpression instTermOf(QStringLiteral("^instTerm \\d+ inst \"([^\"]*)\""));
    int views = 0, total = 0;
    for (int i = 0; i < dirs.size(); ++i) {
        const std::string libName = "lib" + std::to_string(i);
        oaLib* lib = oaLib::open(name(libName.c_str()), dirs[i].toUtf8().constData());
        ASSERT_TRUE(lib);
        oaIter<oaCell> cells(lib->getCells());
        while (oaCell* cell = cells.getNext()) {
            oaIter<oaCellView> cellViews(cell->getCellViews());
            while (oaCellView* cv = cellViews.getNext()) {
                oaIter<oaDMFile> files(cv->getDMFiles());
                while (oaDMFile* file = files.getNext()) {
                    oaString fileName, filePath;
                    file->getName(fileName);
                    file->getPath(filePath);
                    if (!QString::fromStdString(text(fileName)).endsWith(QLatin1String(".oa")))
                        continue;
                    oa::OaDatabase db;
                    if (!db.load(QString::fromStdString(text(filePath))))
                        continue;
                    oa::DumpOptions options;
                    options.includeTables = true;
                    const QStringList dump = db.dumpText(options).split(QLatin1Char('\n'));
                    // The names of vector bits are gathered in a pass of their own before any
                    // terminal is counted, so the order of inst and instTerm lines in the dump
                    // does not matter.
                    QSet<QString> bits;
                    for (const QString& line : dump)
                        if (const QRegularExpressionMatch m = bitInst.match(line); m.hasMatch())
                            bits.insert(m.captured(1));
                    int dumped = 0;
                    for (const QString& line : dump)
                        if (const QRegularExpressionMatch m = instTermOf.match(line); m.hasMatch() && !bits.contains(m.captured(1)))
                            ++dumped;
                    oaScalarName cellName, viewName;
                    cell->getName(cellName);
                    cv->getView()->getName(viewName);
                    oaDesign* design = oaDesign::open(name(libName.c_str()), cellName, viewName, 'r');
                    ASSERT_TRUE(design);
                    // The kit's side is the sum over the block's instances of the terminals each
                    // one lists, taken before the design is closed.
                    int held = 0;
                    oaIter<oaInst> insts(design->getTopBlock()->getInsts());
                    while (oaInst* inst = insts.getNext())
                        held += int(inst->getInstTerms().getCount());
                    design->close();
                    // Cuts the corpus path and the slash after it: with corpus /c and directory
                    // /c/a/b, mid(3) gives a/b. This relies on the corpus path having no slash at
                    // its end.
                    const std::string view = dirs[i].mid(corpus.size() + 1).toStdString() + '/' + text(cellName) + '/' + text(viewName);
                    // Views without dumped terminals are kept out of the printed table but are
                    // still compared, so a kit that makes up terminals for them fails.
                    if (dumped > 0)
                        std::printf("  %-70s %6d %6d\n", view.c_str(), held, dumped);
                    EXPECT_EQ(held, dumped) << view;
                    ++views;
                    total += held;
                }
            }
        }
    }
    std::printf("[ corpus   ] %d views, %d instance terminals held by the kit\n", views, total);
    EXPECT_GT(total, 20000);
}
