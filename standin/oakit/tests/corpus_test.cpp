// Every library of the real corpus opened by the kit: its cell views listed
// and their designs and technology read through the native reader.
#include "kittest.h"

#include "shareddata.h"

#include <QDirIterator>
#include <QFileInfo>

TEST_F(KitTest, OpensEveryCorpusLibraryAndReadsItsFiles)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    QStringList dirs;
    QDirIterator it(corpus, {QStringLiteral(".oalib")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        dirs << QFileInfo(it.next()).absolutePath();
    ASSERT_FALSE(dirs.isEmpty());
    dirs.sort();

    int designs = 0;
    int properties = 0;
    for (int i = 0; i < dirs.size(); ++i) {
        const std::string libName = "lib" + std::to_string(i);
        SCOPED_TRACE(dirs[i].toStdString());
        oaLib* lib = oaLib::open(name(libName.c_str()), dirs[i].toUtf8().constData());
        ASSERT_TRUE(lib);
        oaIter<oaCell> cells(lib->getCells());
        while (oaCell* cell = cells.getNext()) {
            oaScalarName cellName;
            cell->getName(cellName);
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
                try {
                    oaDesign* design = oaDesign::open(name(libName.c_str()), cellName, viewName, 'r');
                    ASSERT_TRUE(design);
                    design->close();
                    ++designs;
                } catch (const oaException& e) {
                    ADD_FAILURE() << text(cellName) << '/' << text(viewName) << ": " << text(e.getMsg());
                }
            }
        }
        if (oaTech::exists(lib)) {
            oaTech* tech = nullptr;
            EXPECT_NO_THROW(tech = oaTech::open(lib, 'r'));
            EXPECT_TRUE(tech);
        }
    }
    EXPECT_GT(designs, 300);
    EXPECT_GT(properties, 0) << "cell DM data is read with its properties";
}
