// Library definition lists: lib.defs files read into members, their
// libraries opened, and the files written back with every line the kit does
// not understand kept as it stood.
#include "kitinternal.h"
#include "oalibdefs.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace oa {

using oakit::Kit;

namespace {

// Gives each list the key findLoaded() compares. A relative path counts from the current
// directory, and "a/../lib.defs" becomes the same key as "lib.defs"; symbolic links are not
// resolved.
QString absoluteFile(const std::string& path)
{
    return QDir::cleanPath(QFileInfo(oakit::qtPath(path)).absoluteFilePath());
}

oaLibDefList* findLoaded(const QString& fullPath)
{
    for (const auto& list : Kit::instance().lists)
        if (oakit::qtPath(list->impl().fullPath) == fullPath)
            return list.get();
    return nullptr;
}

// Adds an empty list and reads nothing. Callers ask findLoaded() first, as a second list for the
// same file would never be found. The pointer stays good when the vector grows, since each list is
// held by its own unique_ptr.
oaLibDefList* newList(const std::string& path, char mode)
{
    auto impl = std::make_unique<oaLibDefList::Impl>();
    impl->path = path;
    impl->fullPath = oakit::kitPath(absoluteFile(path));
    impl->mode = mode;
    Kit::instance().lists.push_back(std::make_unique<oaLibDefList>(std::move(impl)));
    return Kit::instance().lists.back().get();
}

// Reads the list's file into its lines and members, then the lists it
// includes; `seen` ends the walk where lists include each other. Lines are
// read as the native plug-in reads them.
void readList(oaLibDefList* list, QSet<QString>& seen)
{
    oaLibDefList::Impl& d = list->impl();
    const QString file = oakit::qtPath(d.fullPath);
    // Entered before the includes are followed. If A includes B and B includes A, the walk reads
    // A, then B, and stops there because A is already in the set.
    seen.insert(file);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        oakit::fail("cannot read library definition file " + d.fullPath + ": " + in.errorString().toStdString());
    // Reading again starts from nothing, so member pointers handed out earlier for this list end
    // here.
    d.lines.clear();
    d.members.clear();
    QStringList includes;
    // The parser gets the directory of the file being read, which differs from one included list
    // to the next.
    const QString baseDir = QFileInfo(file).absolutePath();
    QTextStream stream(&in);
    stream.setEncoding(QStringConverter::Utf8);
    while (!stream.atEnd()) {
        const OaLibDefs::Entry entry = OaLibDefs::parseLine(stream.readLine(), baseDir);
        oaLibDefListMem* member = nullptr;
        if (entry.kind == OaLibDefs::Define) {
            const std::string path = oakit::kitPath(entry.path);
            d.members.push_back(std::make_unique<oaLibDef>(list, oakit::scalarName(entry.name.toStdString()), path.c_str()));
            member = d.members.back().get();
        } else if (entry.kind == OaLibDefs::Include || entry.kind == OaLibDefs::SoftInclude) {
            d.members.push_back(std::make_unique<oaLibDefListRef>(list, oakit::kitPath(entry.path).c_str()));
            member = d.members.back().get();
            includes << entry.path;
        }
        // Every line is kept, with a null member when it is neither a definition nor an include.
        // save() writes these texts back in this order.
        d.lines.push_back({entry.line.toStdString(), member});
    }
    for (const QString& path : includes) {
        // An include that is already read or is not a file is passed over silently, for both kinds
        // of include. Only a file that exists but cannot be opened, or a missing first file, makes
        // readList() throw.
        if (seen.contains(path) || !QFileInfo(path).isFile())
            continue;
        // A list already loaded is filled anew in place, so pointers to the list itself stay good.
        oaLibDefList* included = findLoaded(path);
        readList(included ? included : newList(oakit::kitPath(path), 'r'), seen);
    }
}

// Opens every library the list defines, depth first through its includes,
// that is not open yet and whose directory holds a library.
void openDefinedLibs(const oaLibDefList* list, QSet<const oaLibDefList*>& seen)
{
    seen.insert(list);
    // Walks the lines, not the members vector, so that file order decides which definition is
    // reached first.
    for (const oaLibDefList::Impl::Line& line : list->impl().lines) {
        const oaLibDefListMem* member = line.member;
        if (!member)
            continue;
        if (member->getType() == oacLibDefType) {
            const auto* def = static_cast<const oaLibDef*>(member);
            oaScalarName name;
            oaString path;
            def->getLibName(name);
            def->getLibPath(path);
            // The first usable definition of a name wins. When an include line stands above a
            // DEFINE of the same name, the library from the included list is opened and the later
            // line changes nothing.
            if (!oaLib::find(name) && oaLib::exists(path))
                oaLib::open(name, path);
        } else {
            oaString path;
            static_cast<const oaLibDefListRef*>(member)->getRefListPath(path);
            // An include that readList() passed over may have no loaded list; it is skipped here
            // as well.
            if (const oaLibDefList* included = findLoaded(oakit::qtPath(oakit::text(path))); included && !seen.contains(included))
                openDefinedLibs(included, seen);
        }
    }
}

void loadTop(const QString& file)
{
    // A list that is already loaded is still read again below, so changes made in memory and not
    // saved are replaced by what the file holds.
    oaLibDefList* list = findLoaded(file);
    if (!list)
        list = newList(oakit::kitPath(file), 'r');
    QSet<QString> seenFiles;
    readList(list, seenFiles);
    // Set only after the whole read succeeded, so a file that cannot be read leaves the earlier
    // top list in place. It is set before the libraries open, so it stays set if opening one of
    // them throws.
    Kit::instance().topList = list;
    QSet<const oaLibDefList*> seenLists;
    openDefinedLibs(list, seenLists);
}

} // namespace

oaLibDefList::oaLibDefList(std::unique_ptr<Impl> impl)
    : oaObject(oacLibDefListType)
    , m_impl(std::move(impl))
{
}

oaLibDefList::~oaLibDefList() = default;

oaLibDef::oaLibDef(oaLibDefList* list, const oaScalarName& name, const oaString& path)
    : oaLibDefListMem(oacLibDefType, list)
    , m_name(name)
    , m_path(path)
{
}

oaLibDefListRef::oaLibDefListRef(oaLibDefList* list, const oaString& path)
    : oaLibDefListMem(oacLibDefListRefType, list)
    , m_path(path)
{
}

void oaLibDefList::openLibs()
{
    Kit::instance().enter("oaLibDefList::openLibs");
    const QString local = QDir::current().absoluteFilePath(QStringLiteral("lib.defs"));
    const QString home = qEnvironmentVariable("HOME");
    // lib.defs in the current directory wins over the one in HOME. With neither, nothing is
    // loaded, no error is raised and the top list stays as it was.
    const QString found = QFileInfo(local).isFile() ? local
                          : !home.isEmpty() && QFileInfo(home + QStringLiteral("/lib.defs")).isFile()
                              ? QDir::cleanPath(home + QStringLiteral("/lib.defs"))
                              : QString();
    if (!found.isEmpty())
        loadTop(found);
}

void oaLibDefList::openLibs(const oaString& path)
{
    Kit::instance().enter("oaLibDefList::openLibs", {oakit::text(path)});
    // Unlike the form without a path, this one throws when the file is missing, because readList()
    // cannot open it.
    loadTop(absoluteFile(oakit::text(path)));
}

oaLibDefList* oaLibDefList::getTopList()
{
    Kit::instance().enter("oaLibDefList::getTopList");
    return Kit::instance().topList;
}

oaLibDefList* oaLibDefList::get(const oaString& path, char mode)
{
    Kit::instance().enter("oaLibDefList::get", {oakit::text(path), std::string(1, mode)});
    if (mode != 'r' && mode != 'a' && mode != 'w')
        oakit::fail(std::string("oaLibDefList::get: unknown mode ") + mode);
    const QString file = absoluteFile(oakit::text(path));
    oaLibDefList* list = findLoaded(file);
    // Mode 'w' empties the list even when it is loaded, and 'a' starts an empty one when there is
    // no file yet. Both touch memory only; the file changes at save().
    if (mode == 'w' || (!list && mode == 'a' && !QFileInfo(file).isFile())) {
        if (!list)
            list = newList(oakit::text(path), mode);
        // The lines go first because they point at the members.
        list->impl().lines.clear();
        list->impl().members.clear();
    } else if (!list) {
        // Reached for 'r', and for 'a' with an existing file. With 'r' a missing file makes
        // readList() throw. A list already loaded is returned without reading its file again.
        list = newList(oakit::text(path), mode);
        QSet<QString> seen;
        readList(list, seen);
    }
    // Asking for 'r' does not take back the mode of a list that was fetched with 'a' or 'w'
    // before.
    if (mode != 'r')
        list->impl().mode = mode;
    return list;
}

oaLibDefList* oaLibDefList::find(const oaString& path)
{
    Kit::instance().enter("oaLibDefList::find", {oakit::text(path)});
    // Looks only among the loaded lists: null means not loaded, whether or not the file exists.
    return findLoaded(absoluteFile(oakit::text(path)));
}

void oaLibDefList::getPath(oaString& out) const
{
    // This is the spelling that first created the list; a later get() with another spelling of the
    // same file does not change it.
    out = m_impl->path.c_str();
}

void oaLibDefList::getFullPath(oaString& out) const
{
    out = m_impl->fullPath.c_str();
}

oaCollection<oaLibDefListMem> oaLibDefList::getMembers() const
{
    std::vector<oaLibDefListMem*> members;
    // The order comes from the lines, because create() puts a new member at the end of the members
    // vector even when its line goes in the middle.
    for (const Impl::Line& line : m_impl->lines)
        if (line.member)
            members.push_back(line.member);
    return oaCollection<oaLibDefListMem>(std::move(members));
}

// Written in one step: a reader of the file never sees half of it, and a
// link is written where it points.
void oaLibDefList::save()
{
    Kit::instance().enter("oaLibDefList::save", {m_impl->fullPath});
    QSaveFile out(oakit::qtPath(m_impl->fullPath));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        oakit::fail("cannot write library definition file " + m_impl->fullPath + ": " + out.errorString().toStdString());
    for (const Impl::Line& line : m_impl->lines)
        out.write((line.text + '\n').c_str());
    // Results of the single writes are not looked at, since QSaveFile remembers a write error and
    // commit() then returns false, leaving the old file as it was.
    if (!out.commit())
        oakit::fail("cannot write library definition file " + m_impl->fullPath + ": " + out.errorString().toStdString());
}

// Changes the list in memory; save() brings it to the file. writePath appears only in the log, and
// the mode and attributes are not used.
oaLibDef* oaLibDef::create(oaLibDefList* list, const oaScalarName& libName, const oaString& libPath,
                           const oaString& writePath, oaLibModeEnum, const oaLibAttributes*, oaLibDefListMem* position)
{
    Kit::instance().enter("oaLibDef::create", {oakit::text(libName), oakit::text(libPath), oakit::text(writePath)});
    if (!list)
        oakit::fail("oaLibDef::create: no list");
    if (libName.isEmpty() || libPath.isEmpty())
        oakit::fail("oaLibDef::create: a definition needs a name and a path");
    const std::string name = oakit::text(libName);
    const std::string path = oakit::text(libPath);
    // Searching the joined text checks both parts at once. A name such as "my lib" would otherwise
    // add a third field to its line.
    if ((name + path).find_first_of(" \t\r\n") != std::string::npos)
        oakit::fail("oaLibDef::create: lib.defs cannot hold a name or path with blanks: " + name + " " + path);
    oaLibDefList::Impl& d = list->impl();
    d.members.push_back(std::make_unique<oaLibDef>(list, libName, libPath));
    oaLibDef* def = static_cast<oaLibDef*>(d.members.back().get());
    oaLibDefList::Impl::Line line{"DEFINE " + name + ' ' + path, def};
    const auto at = std::find_if(d.lines.begin(), d.lines.end(),
                                 [&](const oaLibDefList::Impl::Line& l) { return position && l.member == position; });
    d.lines.insert(at, line);
    return def;
}

} // namespace oa
