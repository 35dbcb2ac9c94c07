// Libraries, cells, views and cell views. A library is a directory that holds
// ".oalib" (or "lib.db"); its cells are directories, their views directories
// that hold a primary file (the one master.tag names, else the first *.oa).
#include "kitinternal.h"
#include "oadmnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace oa {

using oakit::Kit;

namespace {

// Keeps an in-memory tree of libraries, cells, views and cell views in step with directories on
// disk. Opening a library, taking access, listing cells and looking up a cell or cell view go
// through oaLib::Impl::scan, which adds what has appeared and drops what has vanished. Lookups
// then search the vectors the scan left behind. The libraries sit in the Kit's list, and closing
// one only marks it, so a later open of the same directory finds the old objects. Destroying a
// cell or cell view needs write access, taken first through getAccess, and removes both the
// directory and the object.
QStringList subDirectories(const QString& dir)
{
    QStringList entries = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    // On Unix this takes out again what QDir::Hidden let in. On Windows, where hidden is a file
    // attribute, a hidden directory without a leading dot stays in the list.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const QString& e) { return e.startsWith(QLatin1Char('.')); }),
                  entries.end());
    return entries;
}

// Returns the first line, trimmed, that is neither blank nor starts with "--": the lines "-- main
// file" and "layout.oa" give "layout.oa". A file that cannot be opened gives an empty string,
// which primaryFile takes as no tag.
QString masterTag(const QString& viewDir)
{
    QFile file(QDir(viewDir).filePath(QStringLiteral("master.tag")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("--")))
            return name;
    }
    return {};
}

// The view's primary file: the one master.tag names when it is a file of the
// view directory itself, else the first *.oa.
QString primaryFile(const QString& viewDir)
{
    const QString tagged = masterTag(viewDir);
    // A tag such as "../other/sch.oa" is turned down for its slash, so the result stays in this
    // directory. isFile is false for a directory or a missing name, and those fall through to the
    // *.oa search as well.
    if (!tagged.isEmpty() && !tagged.contains(QLatin1Char('/')) && tagged != QLatin1String("..")
        && QFileInfo(QDir(viewDir).filePath(tagged)).isFile())
        return QDir(viewDir).filePath(tagged);
    // Sorting by name makes the choice the same on each scan: of layout.oa and sch.oa, layout.oa
    // is taken.
    const QStringList files = QDir(viewDir).entryList({QStringLiteral("*.oa")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : QDir(viewDir).filePath(files.first());
}

// Looser than primaryFile: a master.tag is enough, even when it names nothing that exists. scan
// uses this to keep a cell whose views have no primary file.
bool holdsViewFiles(const QString& viewDir)
{
    const QDir dir(viewDir);
    return dir.exists(QStringLiteral("master.tag")) || !dir.entryList({QStringLiteral("*.oa")}, QDir::Files).isEmpty();
}

// Compares the bare file name in lower case, so "Sch.OA" is a schematic too, and a name not listed
// counts as maskLayout. The strings returned must be names held by viewTypes(), or
// oaViewType::find would give scan a null type.
const char* viewTypeOfFile(const QString& file)
{
    const QString name = QFileInfo(file).fileName().toLower();
    if (name == QLatin1String("sch.oa") || name == QLatin1String("schematic.oa"))
        return "schematic";
    if (name == QLatin1String("symbol.oa"))
        return "schematicSymbol";
    return "maskLayout";
}

// Searches the marker's text with a pattern and does not parse the XML, so case and the spacing
// around "yes" do not matter. A library without a readable .oalib, such as one that has only
// lib.db, counts as not marked.
bool markedReadOnly(const QString& libDir)
{
    QFile marker(QDir(libDir).filePath(QStringLiteral(".oalib")));
    if (!marker.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    static const QRegularExpression readOnly(QStringLiteral("libReadOnly\\s*=\\s*\"\\s*yes\\s*\""),
                                             QRegularExpression::CaseInsensitiveOption);
    return readOnly.match(QString::fromUtf8(marker.readAll())).hasMatch();
}

// Maps a directory name to the logical name that cells and views are compared by. cellDir goes the
// other way, so both must use the same oaDmNames::Unix rules.
oaScalarName nameFromDir(const QString& entry)
{
    return oakit::scalarName(oaDmNames::toLogicalName(entry, oaDmNames::Unix).toStdString());
}

std::string accessText(oaLibAccessEnum access)
{
    return access == oacWriteLibAccess ? "write" : "read";
}

} // namespace

// ---------------------------------------------------------------------------
// oaLib::Impl

void oaLib::Impl::scan(oaLib* self)
{
    // One view directory that has a primary file. The whole disk is read into these records before
    // the vectors change, so that removing and adding both work from the same picture.
    struct Found {
        oaScalarName cell, view;
        QString dir, file;
    };
    std::vector<Found> found;
    std::vector<oaScalarName> cellsOnDisk;
    const QString libDir = oakit::qtPath(fullPath);
    for (const QString& cellEntry : subDirectories(libDir)) {
        const QString cellDirPath = QDir(libDir).filePath(cellEntry);
        // A directory becomes a cell once one of its subdirectories holds view files; other
        // directories in the library are passed over.
        bool isCell = false;
        for (const QString& viewEntry : subDirectories(cellDirPath)) {
            const QString viewDir = QDir(cellDirPath).filePath(viewEntry);
            isCell = isCell || holdsViewFiles(viewDir);
            const QString file = primaryFile(viewDir);
            // A view directory without a primary file gets no cell view here; oaCellView::find
            // makes one in fileViews when asked for it.
            if (!file.isEmpty())
                found.push_back({nameFromDir(cellEntry), nameFromDir(viewEntry), viewDir, file});
        }
        if (isCell)
            cellsOnDisk.push_back(nameFromDir(cellEntry));
    }

    // Cell views gone from disk go; those that live in memory stay.
    cellViews.erase(std::remove_if(cellViews.begin(), cellViews.end(),
                                   [&](const std::unique_ptr<oaCellView>& cv) {
                                       const oaCellView::Impl& d = cv->impl();
                                       // The directory path identifies a cell view from one scan
                                       // to the next, so it has to be built the same way each
                                       // time. An empty path marks a cell view that has no
                                       // directory to lose.
                                       return !d.dir.isEmpty()
                                              && std::none_of(found.begin(), found.end(), [&](const Found& f) { return f.dir == d.dir; });
                                   }),
                    cellViews.end());
    // This pass also covers cells whose views have no primary file, which found does not mention.
    for (const oaScalarName& name : cellsOnDisk)
        cell(self, name, true);
    for (const Found& f : found) {
        // A known directory keeps its object untouched, so pointers that callers hold to it
        // survive a rescan.
        const bool known = std::any_of(cellViews.begin(), cellViews.end(), [&](const auto& cv) { return cv->impl().dir == f.dir; });
        if (known)
            continue;
        auto d = std::make_unique<oaCellView::Impl>();
        // The cell view points at a cell and a view that the library's vectors own, so both are
        // looked up or made before it.
        d->cell = cell(self, f.cell, true);
        d->view = view(f.view, oaViewType::find(viewTypeOfFile(f.file)));
        d->dir = f.dir;
        d->file = f.file;
        cellViews.push_back(std::make_unique<oaCellView>(std::move(d)));
    }
    // A cell stays while it is on disk or has a cell view.
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [&](const std::unique_ptr<oaCell>& c) {
                                   oaScalarName name;
                                   c->getName(name);
                                   const bool onDisk = std::find(cellsOnDisk.begin(), cellsOnDisk.end(), name) != cellsOnDisk.end();
                                   // fileViews must be asked as well, since its entries point at
                                   // cells too and erasing such a cell would leave them dangling.
                                   // The test has to follow the update of cellViews above, or it
                                   // would count cell views that are gone.
                                   auto ofCell = [&](const auto& cv) { return cv->impl().cell == c.get(); };
                                   const bool hasViews = std::any_of(cellViews.begin(), cellViews.end(), ofCell)
                                                         || std::any_of(fileViews.begin(), fileViews.end(), ofCell);
                                   return !onDisk && !hasViews;
                               }),
                cells.end());
}

// Searches by name; with create set, a miss appends a new cell, so the result is then never null.
// The vector holds unique_ptrs, so its growth moves the owners and not the cells, and earlier
// pointers stay good.
oaCell* oaLib::Impl::cell(oaLib* self, const oaScalarName& name, bool create)
{
    for (const auto& c : cells) {
        oaScalarName n;
        c->getName(n);
        if (n == name)
            return c.get();
    }
    if (!create)
        return nullptr;
    cells.push_back(std::make_unique<oaCell>(self, name));
    return cells.back().get();
}

// Views belong to the library and are shared by its cells, keyed by name and type together. The
// name "layout" with type maskLayout and the same name with a null type are therefore two objects.
// A miss creates the view.
oaView* oaLib::Impl::view(const oaScalarName& name, oaViewType* type)
{
    for (const auto& v : views) {
        oaScalarName n;
        v->getName(n);
        if (n == name && v->getViewType() == type)
            return v.get();
    }
    views.push_back(std::make_unique<oaView>(name, type));
    return views.back().get();
}

// Searches cellViews but not fileViews, which oaCellView::find goes through itself. The view type
// plays no part: the first cell view with both names is returned, or null.
oaCellView* oaLib::Impl::cellView(const oaScalarName& cell, const oaScalarName& view) const
{
    for (const auto& cv : cellViews) {
        oaScalarName c, v;
        cv->getCell()->getName(c);
        cv->getView()->getName(v);
        if (c == cell && v == view)
            return cv.get();
    }
    return nullptr;
}

// Prefers a directory on disk whose logical name matches, however it is spelled there, and
// otherwise builds the name with toFsName. The path may therefore not exist, and callers have to
// allow for that.
QString oaLib::Impl::cellDir(const oaScalarName& cellName) const
{
    const QString libDir = oakit::qtPath(fullPath);
    const QString wanted = QString::fromStdString(oakit::text(cellName));
    for (const QString& entry : subDirectories(libDir))
        if (oaDmNames::toLogicalName(entry, oaDmNames::Unix) == wanted)
            return QDir(libDir).filePath(entry);
    return QDir(libDir).filePath(oaDmNames::toFsName(wanted, oaDmNames::Unix));
}

// Looks in both lists, so a caller need not know which one owns the cell view. Erasing deletes the
// object, and a pointer found in neither list changes nothing.
void oaLib::Impl::dropCellView(oaCellView* cellView)
{
    for (auto* list : {&cellViews, &fileViews})
        list->erase(std::remove_if(list->begin(), list->end(), [&](const auto& cv) { return cv.get() == cellView; }),
                    list->end());
}

// ---------------------------------------------------------------------------
// oaLib

oaLib::oaLib(std::unique_ptr<Impl> impl)
    : oaObject(oacLibType)
    , m_impl(std::move(impl))
{
}

// The body empties these members by hand so that the order does not hang on how Impl declares
// them. Cells and views go afterwards, when m_impl itself is destroyed.
oaLib::~oaLib()
{
    // Cell views (with their designs) refer to cells and views: they go first.
    m_impl->dmData.clear();
    m_impl->libData.reset();
    m_impl->tech.reset();
    m_impl->fileViews.clear();
    m_impl->cellViews.clear();
}

bool oaLib::exists(const oaString& path)
{
    Kit::instance().enter("oaLib::exists", {oakit::text(path)});
    const QDir dir(oakit::qtPath(oakit::text(path)));
    // A QDir built from an empty string stands for the current directory, which may itself hold a
    // marker, so an empty path is ruled out separately.
    return !path.isEmpty() && dir.exists() && (dir.exists(QStringLiteral(".oalib")) || dir.exists(QStringLiteral("lib.db")));
}

// Closed libraries stay in the Kit's list, so the open flag is tested along with the name.
oaLib* oaLib::find(const oaScalarName& name)
{
    Kit::instance().enter("oaLib::find", {oakit::text(name)});
    for (const auto& lib : Kit::instance().libs)
        if (lib->m_impl->open && lib->m_impl->name == name)
            return lib.get();
    return nullptr;
}

// Returns an open library as it is when name and directory both match, and fails when the name is
// open elsewhere. Otherwise it takes up a closed library of the same directory or adds a new one.
// The last two arguments have no effect.
oaLib* oaLib::open(const oaScalarName& name, const oaString& path, const oaString&, oaLibModeEnum)
{
    Kit::instance().enter("oaLib::open", {oakit::text(name), oakit::text(path)});
    // The comparisons below need one spelling per directory: "libs/../work" and "work" give the
    // same absolute path here. Links are not resolved, so a directory reached through a link
    // counts as a different one.
    const QString dir = QDir::cleanPath(QFileInfo(oakit::qtPath(oakit::text(path))).absoluteFilePath());
    if (name.isEmpty())
        oakit::fail("oaLib::open: a library needs a name");
    if (!exists(path))
        oakit::fail("no OpenAccess library in " + oakit::text(path));
    Kit& kit = Kit::instance();
    for (const auto& lib : kit.libs) {
        Impl& d = *lib->m_impl;
        if (d.open && d.name == name) {
            // fullPath was stored through kitPath, so it must come back through qtPath before it
            // can equal dir.
            if (oakit::qtPath(d.fullPath) == dir)
                return lib.get();
            oakit::fail("library " + oakit::text(name) + " is already open in " + d.fullPath);
        }
    }
    // A library closed before comes back with what it held.
    oaLib* lib = nullptr;
    for (const auto& closed : kit.libs)
        if (!closed->m_impl->open && oakit::qtPath(closed->m_impl->fullPath) == dir)
            lib = closed.get();
    if (!lib) {
        kit.libs.push_back(std::make_unique<oaLib>(std::make_unique<Impl>()));
        lib = kit.libs.back().get();
    }
    Impl& d = *lib->m_impl;
    // A library taken up again gets the new name and path, loses any access level and has its
    // marker read afresh. scan comes last because it reads fullPath.
    d.name = name;
    d.path = oakit::text(path);
    d.fullPath = oakit::kitPath(dir);
    d.open = true;
    d.access = oacNoLibAccessLevel;
    d.readOnly = markedReadOnly(dir);
    d.scan(lib);
    return lib;
}

// Writes just the directory and its marker, then leaves registration and the first scan to open.
// The checks on names and on an existing library come before mkpath, so a call they refuse changes
// nothing on disk.
oaLib* oaLib::create(const oaScalarName& name, const oaString& path, oaLibModeEnum mode, const oaString& dmSystem,
                     const oaLibAttributes*)
{
    Kit::instance().enter("oaLib::create", {oakit::text(name), oakit::text(path), oakit::text(dmSystem)});
    // The DM system's name becomes an XML element name in the marker, so it must look like an
    // identifier: "sys_1" passes, "1sys" and an empty string do not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString system = QString::fromStdString(oakit::text(dmSystem));
    if (!identifier.match(system).hasMatch())
        oakit::fail("unknown DM system \"" + oakit::text(dmSystem) + "\"");
    if (name.isEmpty() || path.isEmpty())
        oakit::fail("oaLib::create: a library needs a name and a path");
    if (find(name))
        oakit::fail("library " + oakit::text(name) + " is already open");
    const QString dir = oakit::qtPath(oakit::text(path));
    if (QFileInfo::exists(QDir(dir).filePath(QStringLiteral(".oalib"))))
        oakit::fail("a library already exists in " + oakit::text(path));
    if (!QDir().mkpath(dir))
        oakit::fail("cannot create the library directory " + oakit::text(path));
    QFile marker(QDir(dir).filePath(QStringLiteral(".oalib")));
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Text))
        oakit::fail("cannot write " + oakit::kitPath(marker.fileName()));
    // One arg call fills both places marked %1. The libReadOnly="No" written here is what
    // markedReadOnly reads when open runs below.
    marker.write(QStringLiteral("<?xml version=\"1.0\"?>\n\n<Library DMSystem=\"%1\">\n    <%1 libReadOnly=\"No\"\n"
                                "                 origFileSystem=\"Unix\"/>\n</Library>\n")
                     .arg(system)
                     .toUtf8());
    // QFile buffers what write takes, so an error such as a full disk may show up only at the
    // flush.
    if (!marker.flush())
        oakit::fail("cannot write " + oakit::kitPath(marker.fileName()));
    marker.close();
    return open(name, path, oaString(), mode);
}

void oaLib::getName(oaScalarName& out) const
{
    out = m_impl->name;
}

void oaLib::getPath(oaString& out) const
{
    out = m_impl->path.c_str();
}

void oaLib::getFullPath(oaString& out) const
{
    out = m_impl->fullPath.c_str();
}

// Access is granted or refused at once; timeout goes to enter and has no other use. Write access
// needs isWritable, read access just an open library.
bool oaLib::getAccess(oaLibAccessEnum access, unsigned timeout)
{
    Kit::instance().enter("oaLib::getAccess", {oakit::text(m_impl->name), accessText(access), std::to_string(timeout)});
    if (!m_impl->open)
        oakit::fail("library " + oakit::text(m_impl->name) + " is closed");
    if (access == oacWriteLibAccess && !isWritable())
        oakit::fail("library " + oakit::text(m_impl->name) + " is read-only");
    const oaLibAccessLevelEnum level = access == oacWriteLibAccess ? oacWriteLibAccessLevel : oacReadLibAccessLevel;
    // Needs the levels to be ordered none, read, write. A read request made while write access is
    // held leaves write in place.
    m_impl->access = std::max(m_impl->access, level);
    m_impl->scan(this);
    return true;
}

// Access is not counted: one release drops the level to none, however many getAccess calls came
// before.
void oaLib::releaseAccess()
{
    Kit::instance().enter("oaLib::releaseAccess", {oakit::text(m_impl->name)});
    m_impl->access = oacNoLibAccessLevel;
}

oaLibAccessLevelEnum oaLib::getAccessLevel() const
{
    return m_impl->access;
}

// The directory's permission is asked afresh on each call, while readOnly holds what the marker
// said when the library was last opened.
bool oaLib::isWritable() const
{
    return !m_impl->readOnly && QFileInfo(oakit::qtPath(m_impl->fullPath)).isWritable();
}

// Const for the caller, yet it rescans; the const_cast lets scan hand this library to the cells it
// creates. The library keeps ownership of the cells returned, and a later scan may delete one
// whose directory has vanished.
oaCollection<oaCell> oaLib::getCells() const
{
    Kit::instance().enter("oaLib::getCells", {oakit::text(m_impl->name)});
    m_impl->scan(const_cast<oaLib*>(this));
    std::vector<oaCell*> cells;
    for (const auto& cell : m_impl->cells)
        cells.push_back(cell.get());
    return oaCollection<oaCell>(std::move(cells));
}

oaBoolean oaLib::isValid() const
{
    return m_impl->open;
}

// Frees nothing, so pointers to the library's cells and cell views outlive the close. Dropping the
// access level makes destroy calls on them fail until the library is open again and access is
// taken anew.
void oaLib::close()
{
    Kit::instance().enter("oaLib::close", {oakit::text(m_impl->name)});
    m_impl->open = false;
    m_impl->access = oacNoLibAccessLevel;
}

// ---------------------------------------------------------------------------
// Cells, views, cell views

oaCell::oaCell(oaLib* lib, const oaScalarName& name)
    : oaObject(oacCellType)
    , m_lib(lib)
    , m_name(name)
{
}

oaCell::~oaCell() = default;

// A lookup must not invent a cell, so create is false and an unknown name gives null.
oaCell* oaCell::find(const oaLib* lib, const oaScalarName& name)
{
    Kit::instance().enter("oaCell::find", {oakit::text(name)});
    if (!lib)
        oakit::fail("oaCell::find: no library");
    oaLib* l = const_cast<oaLib*>(lib);
    l->impl().scan(l);
    return l->impl().cell(l, name, false);
}

// Reads the list as the last scan left it and leaves out fileViews. oaCell::destroy relies on
// there being no rescan here: the directory is gone by then, and a scan could delete the very cell
// that is calling.
oaCollection<oaCellView> oaCell::getCellViews() const
{
    std::vector<oaCellView*> views;
    for (const auto& cv : m_lib->impl().cellViews)
        if (cv->impl().cell == this)
            views.push_back(cv.get());
    return oaCollection<oaCellView>(std::move(views));
}

namespace {

// Read access is not enough. The call's name is passed in so that the message says which operation
// was refused.
void requireWriteAccess(const oaLib* lib, const char* call)
{
    if (lib->getAccessLevel() != oacWriteLibAccessLevel)
        oakit::fail(std::string(call) + ": the library has no write access");
}

} // namespace

void oaCell::destroy()
{
    Kit::instance().enter("oaCell::destroy", {oakit::text(m_name)});
    requireWriteAccess(m_lib, "oaCell::destroy");
    oaLib::Impl& lib = m_lib->impl();
    // The disk comes first: if the removal fails, the objects in memory are still whole.
    oakit::removeInside(oakit::qtPath(lib.fullPath), lib.cellDir(m_name));
    // Cell views go before the cell they point at. The collection is a separate list, so
    // dropCellView can erase from cellViews while the loop runs.
    const oaCollection<oaCellView> views = getCellViews();
    for (oaCellView* cv : views.items())
        lib.dropCellView(cv);
    lib.fileViews.erase(std::remove_if(lib.fileViews.begin(), lib.fileViews.end(),
                                       [&](const auto& cv) { return cv->impl().cell == this; }),
                        lib.fileViews.end());
    lib.dmData.erase(oakit::text(m_name));
    // Has to stay the last statement, since m_name and m_lib no longer exist after it.
    lib.cells.erase(std::remove_if(lib.cells.begin(), lib.cells.end(), [&](const auto& c) { return c.get() == this; }),
                    lib.cells.end()); // deletes this
}

// viewType may be null, as it is for the views oaCellView::find makes for directories of plain
// files.
oaView::oaView(const oaScalarName& name, oaViewType* viewType)
    : oaObject(oacViewType)
    , m_name(name)
    , m_viewType(viewType)
{
}

namespace {

// One shared object per type lets view types be compared by address, as Impl::view does. The order
// must follow oaReservedViewTypeEnum, because get uses the enum value as the index.
oaViewType* viewTypes()
{
    static oaViewType types[] = {oaViewType("maskLayout"), oaViewType("schematic"), oaViewType("schematicSymbol"),
                                 oaViewType("netlist")};
    return types;
}

} // namespace

oaViewType* oaViewType::get(oaReservedViewTypeEnum type)
{
    // Keeps the index inside the array, which needs oacMaskLayout to be 0 and oacNetlist to be 3.
    if (type < oacMaskLayout || type > oacNetlist)
        oakit::fail("oaViewType::get: no reserved view type " + std::to_string(int(type)));
    return &viewTypes()[type];
}

// Returns null for an unknown name. The 4 is the length of the array in viewTypes() and must
// change with it.
oaViewType* oaViewType::find(const oaString& name)
{
    oaViewType* types = viewTypes();
    for (oaViewType* type = types; type != types + 4; ++type)
        if (type->m_name == name)
            return type;
    return nullptr;
}

oaCellView::oaCellView(std::unique_ptr<Impl> impl)
    : oaDMContainer(oacCellViewType)
    , m_impl(std::move(impl))
{
}

oaCellView::~oaCellView() = default;

oaCellView* oaCellView::find(const oaLib* lib, const oaScalarName& cell, const oaScalarName& view)
{
    Kit::instance().enter("oaCellView::find", {oakit::text(cell), oakit::text(view)});
    if (!lib)
        oakit::fail("oaCellView::find: no library");
    oaLib* l = const_cast<oaLib*>(lib);
    l->impl().scan(l);
    if (oaCellView* found = l->impl().cellView(cell, view))
        return found;
    // A view directory without a design is a cell view of files only.
    const QString cellDir = l->impl().cellDir(cell);
    const QString viewDir = QDir(cellDir).filePath(oaDmNames::toFsName(QString::fromStdString(oakit::text(view)), oaDmNames::Unix));
    if (!QFileInfo(viewDir).isDir())
        return nullptr;
    auto& fileViews = l->impl().fileViews;
    // Matching by directory gives the same object on repeated calls. scan does not prune
    // fileViews, so the isDir test above is what keeps an entry whose directory has gone from
    // being returned.
    for (const auto& cv : fileViews)
        if (cv->impl().dir == viewDir)
            return cv.get();
    auto d = std::make_unique<oaCellView::Impl>();
    // scan creates cells only for directories with view files, so this one may have no object yet.
    // The new fileViews entry then keeps it through later scans.
    d->cell = l->impl().cell(l, cell, true);
    d->view = l->impl().view(view, nullptr);
    d->dir = viewDir;
    fileViews.push_back(std::make_unique<oaCellView>(std::move(d)));
    return fileViews.back().get();
}

// Takes what follows the last slash: "lib/inv/layout/layout.oa" gives "layout.oa". Without a
// slash, npos + 1 wraps to 0 and the whole path is the name.
void oaDMFile::getName(oaString& out) const
{
    const std::string path = oakit::text(m_path);
    out = path.substr(path.find_last_of('/') + 1).c_str();
}

// Lists the directory anew on each call, leaving out master.tag. A cell view without a directory
// gives an empty collection.
oaCollection<oaDMFile> oaCellView::getDMFiles() const
{
    Kit::instance().enter("oaCellView::getDMFiles");
    std::vector<oaDMFile*> files;
    if (m_impl->dir.isEmpty())
        return oaCollection<oaDMFile>(files);
    const QDir dir(m_impl->dir);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (entry == QLatin1String("master.tag"))
            continue;
        const QString path = dir.filePath(entry);
        // The reference reaches into the map, so a new path's empty slot is filled in place, and a
        // file seen before keeps its oaDMFile.
        std::unique_ptr<oaDMFile>& file = m_impl->dmFiles[path];
        if (!file)
            file = std::make_unique<oaDMFile>(oakit::kitPath(path).c_str());
        files.push_back(file.get());
    }
    return oaCollection<oaDMFile>(files);
}

oaCell* oaCellView::getCell() const
{
    return m_impl->cell;
}

oaView* oaCellView::getView() const
{
    return m_impl->view;
}

void oaCellView::destroy()
{
    oaScalarName cell, view;
    m_impl->cell->getName(cell);
    m_impl->view->getName(view);
    Kit::instance().enter("oaCellView::destroy", {oakit::text(cell), oakit::text(view)});
    // The library is held in a local because m_impl is gone once dropCellView has run. The cell
    // object stays, and the next scan drops it if neither the disk nor another cell view holds it.
    oaLib* lib = m_impl->cell->getLib();
    requireWriteAccess(lib, "oaCellView::destroy");
    if (!m_impl->dir.isEmpty())
        oakit::removeInside(oakit::qtPath(lib->impl().fullPath), m_impl->dir);
    lib->impl().dropCellView(this); // deletes this
}

} // namespace oa
