#pragma once

// Stand-in for the OpenAccess kit: start-up, library definition lists,
// libraries, cells, views and design-management data. Lists and library
// directories are real files; cells and views are the library's directories.

#include "oakit_base.h"

namespace oa {

// Starts the design database; every other call of the kit before it throws.
// The revision a program is built for, passed to oaDesignInit.
#define oacAPIMajorRevNumber 6
#define oacAPIMinorRevNumber 684
#define oacDataModelRevNumber 4

void oaDesignInit(oaUInt4 apiMajorRev = oacAPIMajorRevNumber, oaUInt4 apiMinorRev = oacAPIMinorRevNumber,
                  oaUInt4 dataModelRev = oacDataModelRevNumber);

enum oaLibAccessEnum : int { oacReadLibAccess = 0, oacWriteLibAccess = 1 };
enum oaLibAccessLevelEnum : int { oacNoLibAccessLevel = 0, oacReadLibAccessLevel = 1, oacWriteLibAccessLevel = 2 };
enum oaLibModeEnum : int { oacSharedLibMode = 0, oacNonSharedLibMode = 1 };

class oaLib;
class oaLibDefList;
class oaCell;
class oaView;
class oaCellView;
class oaDesign;

// Attributes of a new library or library definition; the stand-in takes none.
class oaLibAttributes;

// ---------------------------------------------------------------------------
// Library definition lists

class oaLibDefListMem : public oaObject {
public:
    oaLibDefList* getList() const { return m_list; }

protected:
    oaLibDefListMem(oaTypeEnum type, oaLibDefList* list) : oaObject(type), m_list(list) {}

private:
    oaLibDefList* m_list;
};

class oaLibDef : public oaLibDefListMem {
public:
    // Adds a definition to the list (at its end, or before `position`).
    static oaLibDef* create(oaLibDefList* list, const oaScalarName& libName, const oaString& libPath,
                            const oaString& writePath = oaString(), oaLibModeEnum mode = oacSharedLibMode,
                            const oaLibAttributes* attributes = nullptr, oaLibDefListMem* position = nullptr);
    void getLibName(oaScalarName& out) const { out = m_name; }
    void getLibPath(oaString& out) const { out = m_path; }

    oaLibDef(oaLibDefList* list, const oaScalarName& name, const oaString& path);

private:
    oaScalarName m_name;
    oaString m_path;
};

class oaLibDefListRef : public oaLibDefListMem {
public:
    void getRefListPath(oaString& out) const { out = m_path; }

    oaLibDefListRef(oaLibDefList* list, const oaString& path);

private:
    oaString m_path;
};

// One lib.defs file. Statements it does not know stay as written when the
// kit saves the list.
class oaLibDefList : public oaObject {
public:
    // Reads the lib.defs the kit finds (./lib.defs, else $HOME/lib.defs) and
    // opens its libraries; finding none keeps the current top list.
    static void openLibs();
    // The same from the given file, which becomes the top list.
    static void openLibs(const oaString& path);
    static oaLibDefList* getTopList();
    // The list of that file: mode 'r' reads it, 'a' reads it or starts an
    // empty one, 'w' starts an empty one; save() writes it there.
    static oaLibDefList* get(const oaString& path, char mode);
    // The loaded list of that file, or null.
    static oaLibDefList* find(const oaString& path);

    void getPath(oaString& out) const;
    void getFullPath(oaString& out) const;
    oaCollection<oaLibDefListMem> getMembers() const;
    void save();

    struct Impl;
    Impl& impl() const { return *m_impl; }
    explicit oaLibDefList(std::unique_ptr<Impl> impl);
    ~oaLibDefList() override;

private:
    std::unique_ptr<Impl> m_impl;
};

// ---------------------------------------------------------------------------
// Libraries, cells, views

enum oaReservedViewTypeEnum : int { oacMaskLayout = 0, oacSchematic = 1, oacSchematicSymbol = 2, oacNetlist = 3 };

class oaViewType {
public:
    // The kit's view type of that name ("maskLayout", "schematic",
    // "schematicSymbol", "netlist", ...), or null.
    static oaViewType* find(const oaString& name);
    static oaViewType* get(oaReservedViewTypeEnum type);
    void getName(oaString& out) const { out = m_name; }

    explicit oaViewType(const char* name) : m_name(name) {}

private:
    oaString m_name;
};

class oaLib : public oaObject {
public:
    static oaLib* find(const oaScalarName& name);
    // Opens the library in that directory; throws when it holds none.
    static oaLib* open(const oaScalarName& name, const oaString& path, const oaString& writePath = oaString(),
                       oaLibModeEnum mode = oacSharedLibMode);
    // Makes the directory a library of that DM system and opens it.
    static oaLib* create(const oaScalarName& name, const oaString& path, oaLibModeEnum mode = oacSharedLibMode,
                         const oaString& dmSystem = "oaDMFileSys", const oaLibAttributes* attributes = nullptr);
    // Whether the directory holds a library.
    static bool exists(const oaString& path);

    void getName(oaScalarName& out) const;
    void getPath(oaString& out) const;
    void getFullPath(oaString& out) const;
    bool getAccess(oaLibAccessEnum access, unsigned timeout = 0);
    void releaseAccess();
    oaLibAccessLevelEnum getAccessLevel() const;
    bool isWritable() const;
    oaCollection<oaCell> getCells() const;
    // Whether the library is open: a closed one keeps its objects but is no
    // library to work in.
    oaBoolean isValid() const;
    void close();

    struct Impl;
    Impl& impl() const { return *m_impl; }
    explicit oaLib(std::unique_ptr<Impl> impl);
    ~oaLib() override;

private:
    std::unique_ptr<Impl> m_impl;
};

class oaCell : public oaObject {
public:
    static oaCell* find(const oaLib* lib, const oaScalarName& name);
    void getName(oaScalarName& out) const { out = m_name; }
    void getName(const oaNameSpace& ns, oaString& out) const { m_name.get(ns, out); }
    oaLib* getLib() const { return m_lib; }
    oaCollection<oaCellView> getCellViews() const;
    // Removes the cell with its views, its directory included.
    void destroy();

    oaCell(oaLib* lib, const oaScalarName& name);
    ~oaCell() override;

private:
    oaLib* m_lib;
    oaScalarName m_name;
};

class oaView : public oaObject {
public:
    void getName(oaScalarName& out) const { out = m_name; }
    void getName(const oaNameSpace& ns, oaString& out) const { m_name.get(ns, out); }
    oaViewType* getViewType() const { return m_viewType; }

    oaView(const oaScalarName& name, oaViewType* viewType);

private:
    oaScalarName m_name;
    oaViewType* m_viewType;
};

class oaDMFile;

// What holds design-management files: a cell view's are the files of its
// view directory.
class oaDMContainer : public oaObject {
public:
    virtual oaCollection<oaDMFile> getDMFiles() const = 0;

protected:
    using oaObject::oaObject;
};

class oaDMFile : public oaObject {
public:
    // The file's full path, and its name (the path's last part).
    void getPath(oaString& out) const { out = m_path; }
    void getName(oaString& out) const;

    explicit oaDMFile(const oaString& path) : oaObject(oacDMFileType), m_path(path) {}

private:
    oaString m_path;
};

class oaCellView : public oaDMContainer {
public:
    static oaCellView* find(const oaLib* lib, const oaScalarName& cell, const oaScalarName& view);
    oaCell* getCell() const;
    oaView* getView() const;
    // Removes the cell view, its directory included.
    void destroy();
    // The files of the view directory but master.tag, by name.
    oaCollection<oaDMFile> getDMFiles() const override;

    struct Impl;
    Impl& impl() const { return *m_impl; }
    explicit oaCellView(std::unique_ptr<Impl> impl);
    ~oaCellView() override;

private:
    std::unique_ptr<Impl> m_impl;
};

// ---------------------------------------------------------------------------
// Design-management data

class oaDMData : public oaObject {
public:
    void save();
    void close();
    bool isOpen() const { return m_openCount > 0; }

protected:
    explicit oaDMData(oaTypeEnum type) : oaObject(type) {}
    int m_openCount = 0;
    bool m_saved = false;
};

class oaCellDMData : public oaDMData {
public:
    static bool exists(const oaScalarName& lib, const oaScalarName& cell);
    // Mode 'r' opens existing data; 'a' and 'w' create it when the cell has none.
    static oaCellDMData* open(const oaScalarName& lib, const oaScalarName& cell, char mode);

    oaCellDMData(const oaScalarName& lib, const oaScalarName& cell);

private:
    oaScalarName m_lib, m_cell;
};

class oaLibDMData : public oaDMData {
public:
    static bool exists(const oaScalarName& lib);
    // Mode 'r' opens existing data; 'a' and 'w' create it when the library has none.
    static oaLibDMData* open(const oaScalarName& lib, char mode);

    explicit oaLibDMData(const oaScalarName& lib);

private:
    oaScalarName m_lib;
};

// A cell view's data: the data.dm of the view directory.
class oaCellViewDMData : public oaDMData {
public:
    static bool exists(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view);
    // Mode 'r' opens existing data; 'a' and 'w' create it when the view has none.
    static oaCellViewDMData* open(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view, char mode);

    oaCellViewDMData() : oaDMData(oacCellViewDMDataType) {}
};

} // namespace oa
