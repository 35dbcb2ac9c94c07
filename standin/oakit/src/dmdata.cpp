// Design-management data of cells, libraries and cell views: in memory, read
// from the data.dm of the cell's, library's or view's directory when there is one.
#include "kitinternal.h"

#include <QDir>
#include <QFileInfo>

namespace oa {

using oakit::Kit;

namespace {

QString dataFile(const oaLib* lib, const oaScalarName& cell)
{
    return QDir(lib->impl().cellDir(cell)).filePath(QStringLiteral("data.dm"));
}

} // namespace

// Needs an earlier open that has not been closed. It sets m_saved and writes no data.dm here.
void oaDMData::save()
{
    Kit::instance().enter("oaDMData::save");
    if (m_openCount <= 0)
        oakit::fail("oaDMData::save: the data is not open");
    m_saved = true;
}

// Closing lowers the count but leaves the object in its library's table, so a later open returns
// the same object with the properties it had.
void oaDMData::close()
{
    Kit::instance().enter("oaDMData::close");
    if (m_openCount <= 0)
        oakit::fail("oaDMData::close: the data is not open");
    --m_openCount;
}

oaCellDMData::oaCellDMData(const oaScalarName& lib, const oaScalarName& cell)
    : oaDMData(oacCellDMDataType)
    , m_lib(lib)
    , m_cell(cell)
{
}

bool oaCellDMData::exists(const oaScalarName& libName, const oaScalarName& cell)
{
    Kit::instance().enter("oaCellDMData::exists", {oakit::text(libName), oakit::text(cell)});
    const oaLib* lib = oaLib::find(libName);
    if (!lib)
        return false;
    // Data held in memory counts even without a file, so a cell whose data was just created by
    // open in mode 'a' exists from then on.
    return lib->impl().dmData.count(oakit::text(cell)) > 0 || QFileInfo(dataFile(lib, cell)).isFile();
}

// Returns the one data object the library keeps per cell. Mode 'r' needs data in memory or on
// disk, 'a' also creates empty data, and 'w' starts from empty data in either case. The library
// owns the result.
oaCellDMData* oaCellDMData::open(const oaScalarName& libName, const oaScalarName& cell, char mode)
{
    Kit::instance().enter("oaCellDMData::open", {oakit::text(libName), oakit::text(cell), std::string(1, mode)});
    if (mode != 'r' && mode != 'a' && mode != 'w')
        oakit::fail(std::string("oaCellDMData::open: unknown mode ") + mode);
    if (cell.isEmpty())
        oakit::fail("oaCellDMData::open: no cell name");
    oaLib* lib = oakit::requireLib(libName);
    auto& all = lib->impl().dmData;
    auto it = all.find(oakit::text(cell));
    if (it == all.end()) {
        const QString file = dataFile(lib, cell);
        // Checked before anything is created, so a failed read leaves no empty entry that would
        // make exists() answer true.
        if (mode == 'r' && !QFileInfo(file).isFile())
            oakit::fail("cell " + oakit::text(cell) + " has no DM data");
        // The object is filled before it enters the table: if loading throws, the half-filled data
        // is discarded and the next open starts afresh.
        auto data = std::make_unique<oaCellDMData>(libName, cell);
        if (QFileInfo(file).isFile() && mode != 'w')
            oakit::loadDMDataFile(*data, file);
        it = all.emplace(oakit::text(cell), std::move(data)).first;
    } else if (mode == 'w') {
        // Data already in memory is emptied in place, not replaced, so pointers from earlier opens
        // stay valid and see the emptied data.
        const oaCollection<oaProp> props = it->second->getProps();
        for (oaProp* prop : props.items())
            prop->destroy();
    }
    // Each successful open counts, also on data that was already there; two opens need two closes
    // before save() refuses.
    ++it->second->m_openCount;
    return it->second.get();
}

// ---------------------------------------------------------------------------
// Library DM data: the library directory's data.dm.

namespace {

QString libDataFile(const oaLib* lib)
{
    return QDir(oakit::qtPath(lib->impl().fullPath)).filePath(QStringLiteral("data.dm"));
}

} // namespace

oaLibDMData::oaLibDMData(const oaScalarName& lib)
    : oaDMData(oacLibDMDataType)
    , m_lib(lib)
{
}

bool oaLibDMData::exists(const oaScalarName& libName)
{
    Kit::instance().enter("oaLibDMData::exists", {oakit::text(libName)});
    const oaLib* lib = oaLib::find(libName);
    // The null test on the library comes first, since both other tests go through it.
    return lib && (lib->impl().libData || QFileInfo(libDataFile(lib)).isFile());
}

oaLibDMData* oaLibDMData::open(const oaScalarName& libName, char mode)
{
    Kit::instance().enter("oaLibDMData::open", {oakit::text(libName), std::string(1, mode)});
    if (mode != 'r' && mode != 'a' && mode != 'w')
        oakit::fail(std::string("oaLibDMData::open: unknown mode ") + mode);
    oaLib* lib = oakit::requireLib(libName);
    // A reference to the library's single slot, so the assignment below stores the new object in
    // the library itself.
    std::unique_ptr<oaLibDMData>& data = lib->impl().libData;
    if (!data) {
        const QString file = libDataFile(lib);
        if (mode == 'r' && !QFileInfo(file).isFile())
            oakit::fail("library " + oakit::text(libName) + " has no DM data");
        data = std::make_unique<oaLibDMData>(libName);
        if (QFileInfo(file).isFile() && mode != 'w')
            oakit::loadDMDataFile(*data, file);
    }
    ++data->m_openCount;
    return data.get();
}

// ---------------------------------------------------------------------------
// Cell view DM data: the view directory's data.dm.

namespace {

// The view name alone would not do, as several cells can have a view of the same name: cell "inv"
// with view "layout" gives "inv/layout".
std::string viewKey(const oaScalarName& cell, const oaScalarName& view)
{
    return oakit::text(cell) + '/' + oakit::text(view);
}

// The data.dm of the view's directory; empty for a view the kit holds only
// in memory.
QString viewDataFile(oaLib* lib, const oaScalarName& cell, const oaScalarName& view)
{
    // The guard needs its name: it lasts to the end of the function and so covers the find()
    // below.
    const Kit::Quiet quiet;
    const oaCellView* cellView = oaCellView::find(lib, cell, view);
    return cellView && !cellView->impl().dir.isEmpty() ? QDir(cellView->impl().dir).filePath(QStringLiteral("data.dm"))
                                                      : QString();
}

} // namespace

bool oaCellViewDMData::exists(const oaScalarName& libName, const oaScalarName& cell, const oaScalarName& view)
{
    Kit::instance().enter("oaCellViewDMData::exists", {oakit::text(libName), oakit::text(cell), oakit::text(view)});
    oaLib* lib = oaLib::find(libName);
    if (!lib)
        return false;
    if (lib->impl().viewData.count(viewKey(cell, view)) > 0)
        return true;
    const QString file = viewDataFile(lib, cell, view);
    // An empty path means the view has no directory, so only the in-memory table checked above
    // could have answered yes.
    return !file.isEmpty() && QFileInfo(file).isFile();
}

oaCellViewDMData* oaCellViewDMData::open(const oaScalarName& libName, const oaScalarName& cell, const oaScalarName& view,
                                         char mode)
{
    Kit::instance().enter("oaCellViewDMData::open",
                          {oakit::text(libName), oakit::text(cell), oakit::text(view), std::string(1, mode)});
    if (mode != 'r' && mode != 'a' && mode != 'w')
        oakit::fail(std::string("oaCellViewDMData::open: unknown mode ") + mode);
    oaLib* lib = oakit::requireLib(libName);
    auto& all = lib->impl().viewData;
    auto it = all.find(viewKey(cell, view));
    if (it == all.end()) {
        const QString file = viewDataFile(lib, cell, view);
        // Decides both what 'r' may open and whether there is something to load. For a view
        // without a directory it is false: 'r' then fails, while 'a' and 'w' start with empty
        // data.
        const bool onDisk = !file.isEmpty() && QFileInfo(file).isFile();
        if (mode == 'r' && !onDisk)
            oakit::fail("cell view " + viewKey(cell, view) + " has no DM data");
        auto data = std::make_unique<oaCellViewDMData>();
        if (onDisk && mode != 'w')
            oakit::loadDMDataFile(*data, file);
        // From here on the library owns the data, and the iterator points at the new entry just as
        // it would at a found one.
        it = all.emplace(viewKey(cell, view), std::move(data)).first;
    } else if (mode == 'w') {
        for (oaProp* prop : it->second->getProps().items())
            prop->destroy();
    }
    ++it->second->m_openCount;
    return it->second.get();
}

} // namespace oa
