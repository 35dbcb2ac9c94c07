#pragma once

// The stand-in's own state behind the kit classes: the Impl of each class and
// the one Kit object per process. Only the stand-in's sources include this.

#include "oakitcontrol.h"

#include <QString>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace oa {

struct ViaParamRecord;

namespace oakit {

std::string text(const oaString& s);
std::string text(const oaScalarName& name);
oaScalarName scalarName(const std::string& text);
[[noreturn]] void fail(const std::string& message);

// Paths and names between the kit's 8-bit texts and Qt.
QString qtPath(const std::string& path);
std::string kitPath(const QString& path);

// The kit's state. One per process, never destroyed, so that nothing depends
// on the order of static destruction.
class Kit {
public:
    static Kit& instance();

    // Every kit call starts here: it is logged, fails when armed to, and
    // fails before the design database was started.
    void enter(const char* call, const std::vector<std::string>& args = {});
    // The same for calls that work before the database is started.
    void enterAnytime(const char* call, const std::vector<std::string>& args = {});
    void log(const char* call, const std::vector<std::string>& args);

    // While one lives, the kit's own work (reading a file) makes calls that
    // are neither logged nor failed.
    class Quiet {
    public:
        Quiet() { ++instance().m_quiet; }
        ~Quiet() { --instance().m_quiet; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;
    };

    void forgetAll();
    oaObject* liveObject(unsigned long long id) const;
    unsigned long long registerObject(oaObject* object);
    void unregisterObject(unsigned long long id);

    bool designInitDone = false;
    std::vector<std::unique_ptr<oaLibDefList>> lists;
    oaLibDefList* topList = nullptr;
    // Every library opened since the last reset; a closed one stays, so that
    // opening its directory again finds what it held.
    std::vector<std::unique_ptr<oaLib>> libs;
    std::map<std::string, PcellEvaluator> evaluators;
    std::map<std::string, std::unique_ptr<oaPcellLink>> links;
    std::vector<std::string> observerMessages;
    std::vector<oaDesign*> openDesigns;

private:
    Kit();
    struct Armed {
        std::string call, message;
        Failure kind;
    };
    void armFromEnvironment();

    bool m_environmentRead = false;
    int m_quiet = 0;
    std::vector<Armed> m_armed;
    std::vector<std::string> m_log;
    std::unordered_map<unsigned long long, oaObject*> m_live;
    unsigned long long m_nextId = 1;

    friend std::vector<std::string> oakit::callLog();
    friend void oakit::clearCallLog();
    friend int oakit::callCount(const std::string&);
    friend void oakit::failNext(const std::string&, const std::string&, Failure);
};

// Removes a directory inside `root` with all it holds, never following a
// symbolic link out of it.
void removeInside(const QString& root, const QString& dir);

// What the Tcl layer's pcell observer reports while enabled.
void reportPcellError(const std::string& message);
// Packages and directories back to what the kit reports by default.
void resetInfo();

// Reading files of a library through the native reader.
void loadDesignFile(oaDesign& design, const QString& file);
void loadTechFile(oaTech& tech, const QString& file);
void loadDMDataFile(oaDMData& data, const QString& file);

// A time as the kit writes it ("Mon Jan  2 15:04:05 2006", UTC).
std::string timeText(unsigned seconds);
// A key that tells via parameter sets apart.
std::string viaParamKey(const oaViaParam& params);
// The codec's form of via parameters.
oa::ViaParamRecord toViaParamRecord(const oaViaParam& params);
// Draws a standard via: its enclosure boxes, cuts and implants.
void drawStdVia(oaBlock& block, const oaStdViaDef& def, const oaViaParam& params);

oaLib* requireLib(const oaScalarName& name);

} // namespace oakit

struct oaLibDefList::Impl {
    // One line of the file: a member's statement, or text kept as written.
    struct Line {
        std::string text;
        oaLibDefListMem* member = nullptr;
    };
    std::string path;     // as the caller gave it
    std::string fullPath; // absolute
    char mode = 'r';
    std::vector<Line> lines;
    std::vector<std::unique_ptr<oaLibDefListMem>> members;
};

struct oaLib::Impl {
    oaScalarName name;
    std::string path, fullPath;
    bool open = true;
    bool readOnly = false;
    oaLibAccessLevelEnum access = oacNoLibAccessLevel;
    std::vector<std::unique_ptr<oaCell>> cells;
    std::vector<std::unique_ptr<oaView>> views;
    std::vector<std::unique_ptr<oaCellView>> cellViews;
    // Views whose directory holds files but no design (data sheets and the like).
    std::vector<std::unique_ptr<oaCellView>> fileViews;
    std::map<std::string, std::unique_ptr<oaCellDMData>> dmData; // by cell name
    std::unique_ptr<oaLibDMData> libData;
    std::map<std::string, std::unique_ptr<oaCellViewDMData>> viewData; // by "cell/view"
    std::unique_ptr<oaTech> tech;
    oaScalarName attachedTech; // the library whose technology this one uses

    // Brings cells and cell views in line with the directory; cell views
    // that live only in memory stay.
    void scan(oaLib* self);
    oaCell* cell(oaLib* self, const oaScalarName& name, bool create);
    oaView* view(const oaScalarName& name, oaViewType* type);
    oaCellView* cellView(const oaScalarName& cell, const oaScalarName& view) const;
    QString cellDir(const oaScalarName& cell) const;
    void dropCellView(oaCellView* cellView);
};

struct oaCellView::Impl {
    oaCell* cell = nullptr;
    oaView* view = nullptr;
    QString dir;  // the view's directory; empty for a design that lives only in memory
    QString file; // its primary file
    std::unique_ptr<oaDesign> design;
    std::map<QString, std::unique_ptr<oaDMFile>> dmFiles; // by path, kept while the cell view lives
};

struct oaDesign::Impl {
    oaLib* lib = nullptr;
    oaCellView* cellView = nullptr;
    oaScalarName libName, cellName, viewName;
    oaViewType* viewType = nullptr;
    int openCount = 0;
    char mode = 'r';
    QString file;
    bool loaded = false;
    std::unique_ptr<oaBlock> topBlock;

    bool superMaster = false;
    oaDesign* superMasterDesign = nullptr; // set on a variant
    std::string evaluator;
    oaParamArray params;
    std::map<std::string, std::unique_ptr<oaDesign>> variants; // by paramKey
    std::vector<std::unique_ptr<oaGroup>> groups;
    oaTech* viaTech = nullptr; // the technology of a standard via design
};

struct oaBlock::Impl {
    std::vector<std::unique_ptr<oaInst>> insts;
    std::vector<std::unique_ptr<oaVectorInstDef>> vectorInstDefs;
    std::vector<std::unique_ptr<oaNet>> nets;
    std::vector<std::unique_ptr<oaTerm>> terms;
    std::unordered_map<std::string, oaNet*> netIndex;   // by name
    std::unordered_map<std::string, oaTerm*> termIndex; // by name
    std::vector<std::unique_ptr<oaPin>> pins;
    std::vector<std::unique_ptr<oaInstTerm>> instTerms;
    std::vector<std::unique_ptr<oaShape>> shapes;
    std::vector<std::unique_ptr<oaVia>> vias;
    std::vector<std::unique_ptr<oaBoundary>> boundaries;
    // Definitions made when first asked for; listed while they have members.
    std::vector<std::unique_ptr<oaBusNetDef>> busNetDefs;
    std::vector<std::unique_ptr<oaBusTermDef>> busTermDefs;
    unsigned namedInsts = 0; // instances the kit named
    unsigned namedPins = 0;  // pins the kit named
    std::optional<oaBox> storedBBox; // the box of a block read from a file that has one

    // A figure, instance or via came or went: a box the file stored no
    // longer holds.
    void contentChanged() { storedBBox.reset(); }

    // Takes a new object into the block.
    template <class T, class U>
    static T* keep(std::vector<std::unique_ptr<U>>& owner, std::unique_ptr<T> object)
    {
        T* raw = object.get();
        owner.push_back(std::move(object));
        return raw;
    }
    // Deletes an object the block holds.
    template <class T, class U>
    static void drop(std::vector<std::unique_ptr<U>>& owner, const T* object)
    {
        owner.erase(std::remove_if(owner.begin(), owner.end(), [&](const auto& held) { return held.get() == object; }),
                    owner.end());
    }
};

namespace oakit {

// Removes one pointer from a list of links.
template <class T>
void unlink(std::vector<T*>& links, const T* object)
{
    links.erase(std::remove(links.begin(), links.end(), object), links.end());
}

// The text of a name in the native name space; a net's or terminal's name,
// "null" for none.
std::string text(const oaName& name);
std::string nameOf(const oaNet* net);
std::string nameOf(const oaTerm* term);
// The block a call works in; throws for none.
oaBlock* requireBlock(const char* call, const oaBlock* block);
// The design of a cell view, read from its file the first time.
oaDesign* designOf(oaLib* lib, oaCellView* cellView);

} // namespace oakit

struct oaTech::Impl {
    oaLib* lib = nullptr;
    int openCount = 0;
    char mode = 'r';
    std::vector<std::unique_ptr<oaLayer>> layers;
    std::unique_ptr<oaConstraintGroup> foundry;
    std::vector<std::unique_ptr<oaViaDef>> viaDefs;
    struct Units {
        unsigned dbu = 1000;
        oaUserUnitsTypeEnum userUnits = oacMicron;
    };
    std::map<std::string, Units> units; // by view type name
    // Standard via designs drawn so far, by definition and parameters.
    std::map<std::pair<const oaViaDef*, std::string>, std::unique_ptr<oaDesign>> viaDesigns;
};

struct oaConstraintGroup::Impl {
    std::vector<std::unique_ptr<oaLayerConstraint>> constraints;
};

} // namespace oa
