// The kit's Tcl layer: one engine per interpreter, the package "oa" with a
// few commands over the kit's objects, the pcell observer, and Tcl objects
// that name kit objects.
//
// A Tcl object names a kit object by the stand-in's number for it
// ("oa:ScalarInst:12"), never by its address: a script can only reach
// objects that are alive, whatever text it makes up.
//
// Commands (all in namespace ::oa):
//   LibFind NAME               the open library, or ""
//   DesignOpen LIB CELL VIEW ?MODE?   the design (mode r by default)
//   getTopBlock DESIGN         its top block, or ""
//   InstFind BLOCK NAME        the instance, or ""
//   getName OBJECT             the name of a library, cell view's design or instance
//   getCellName OBJECT         a design's cell, an instance's master cell
//   getType OBJECT             the kit type's name
//   close DESIGN
#include "kitinternal.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <variant>

namespace oa {

// Here the names mean Tcl's own calls.
#undef Tcl_Eval
#undef Tcl_EvalFile

using oakit::Kit;

// Lets Tcl scripts work on the kit's objects and carries kit exceptions across the interpreter.
// oaTclEngineFactory::create must come first, tying an engine to the interpreter; Oa_Init refuses
// to run without one and then registers the commands. They share one entry point, dispatch, behind
// which objectArg turns arguments into live objects and newObject wraps results. An exception
// raised in a command is parked in the engine while Tcl sees an ordinary error, and evaluate
// throws it again after Tcl has returned.
oaTcl::oaTclPcellObserver* oaTcl::oaTclPcellObserver::obj = nullptr;

namespace oakit {

// The message is dropped while the observer is disabled or Oa_Init has not yet created it.
void reportPcellError(const std::string& message)
{
    if (oaTcl::oaTclPcellObserver::obj && oaTcl::oaTclPcellObserver::obj->isEnabled())
        Kit::instance().observerMessages.push_back(message);
}

} // namespace oakit

namespace oaTcl {

// Held both by the interpreter, as associated data, and by counted oaTclEngineRef objects, and
// deleted when the last of these lets go. It can outlive its interpreter, so interp() may return
// null.
class oaTclEngine {
public:
    using Pending = std::variant<oaException, oaLang::oaLangException>;

    explicit oaTclEngine(Tcl_Interp* interp) : m_interp(interp) {}
    Tcl_Interp* interp() const { return m_interp; }
    // The exception that stopped the evaluation under way, thrown by the
    // kit's Tcl_Eval once Tcl has unwound.
    std::optional<Pending> pending;
    void addRef() { ++m_refs; }
    // At zero references the engine stays as long as the interpreter lives, because the associated
    // data still points at it and create will hand it out again.
    void release()
    {
        if (--m_refs == 0 && !m_interp)
            delete this;
    }
    // Called when the interpreter goes away.
    void detach()
    {
        // Cleared before the test, so that if references remain, the last release sees it has to
        // delete the engine.
        m_interp = nullptr;
        if (m_refs == 0)
            delete this;
    }

private:
    Tcl_Interp* m_interp;
    int m_refs = 0;
};

oaTclEngineRef::oaTclEngineRef(oaTclEngine* engine)
    : m_engine(engine)
{
    if (m_engine)
        m_engine->addRef();
}

oaTclEngineRef::oaTclEngineRef(const oaTclEngineRef& other)
    : oaTclEngineRef(other.m_engine)
{
}

oaTclEngineRef& oaTclEngineRef::operator=(const oaTclEngineRef& other)
{
    // The new engine is counted before the old one is released. On self-assignment the other order
    // could take the count to zero and delete an engine whose interpreter is gone.
    if (other.m_engine)
        other.m_engine->addRef();
    if (m_engine)
        m_engine->release();
    m_engine = other.m_engine;
    return *this;
}

oaTclEngineRef::~oaTclEngineRef()
{
    if (m_engine)
        m_engine->release();
}

namespace {

const char* const engineKey = "oakit-engine";

void detachEngine(ClientData data, Tcl_Interp*)
{
    static_cast<oaTclEngine*>(data)->detach();
}

// Gives null for an interpreter that create has not been called for, so callers have to test the
// result.
oaTclEngine* engineOf(Tcl_Interp* interp)
{
    return static_cast<oaTclEngine*>(Tcl_GetAssocData(interp, engineKey, nullptr));
}

} // namespace

// A second call for the same interpreter returns a reference to the same engine, so all its users
// share one pending exception.
oaTclEngineRef oaTclEngineFactory::create(Tcl_Interp* interp)
{
    Kit::instance().enterAnytime("oaTclEngineFactory::create");
    if (!interp)
        throw oaLang::oaLangException("no Tcl interpreter");
    oaTclEngine* engine = engineOf(interp);
    if (!engine) {
        engine = new oaTclEngine(interp);
        Tcl_SetAssocData(interp, engineKey, &detachEngine, engine);
    }
    return oaTclEngineRef(engine);
}

} // namespace oaTcl

// ---------------------------------------------------------------------------
// Tcl objects that name kit objects

namespace {

// The internal representation is just a number, so there is nothing to free.
void freeRep(Tcl_Obj*) {}

void dupRep(Tcl_Obj* src, Tcl_Obj* dup);
void updateString(Tcl_Obj* obj);
int setFromAny(Tcl_Interp* interp, Tcl_Obj* obj);

const Tcl_ObjType kitObjectType = {"oaKitObject", &freeRep, &dupRep, &updateString, &setFromAny};

// The pointer field holds the number itself and is never followed.
unsigned long long idOf(const Tcl_Obj* obj)
{
    return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(obj->internalRep.twoPtrValue.ptr1));
}

// Setting typePtr makes this a kit object for Tcl, so an older internal representation has to be
// freed beforehand, as setFromAny does.
void setId(Tcl_Obj* obj, unsigned long long id)
{
    obj->internalRep.twoPtrValue.ptr1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    obj->internalRep.twoPtrValue.ptr2 = nullptr;
    obj->typePtr = &kitObjectType;
}

// The copy names the same kit object; nothing in the kit is duplicated.
void dupRep(Tcl_Obj* src, Tcl_Obj* dup)
{
    setId(dup, idOf(src));
}

std::string typeName(const oaObject* object)
{
    return oakit::text(object->getType().getName());
}

// Tcl calls this when a value has no text yet. For an object that has died the type reads "gone",
// and setFromAny will not turn such text back into an object because the number is no longer live.
void updateString(Tcl_Obj* obj)
{
    const oaObject* object = Kit::instance().liveObject(idOf(obj));
    const std::string text = "oa:" + (object ? typeName(object) : std::string("gone")) + ':' + std::to_string(idOf(obj));
    // Tcl frees this buffer itself, so it must come from Tcl_Alloc. The extra byte holds the
    // closing null, which length does not count.
    obj->bytes = Tcl_Alloc(unsigned(text.size() + 1));
    std::memcpy(obj->bytes, text.c_str(), text.size() + 1);
    obj->length = int(text.size());
}

int setFromAny(Tcl_Interp* interp, Tcl_Obj* obj)
{
    const std::string text = Tcl_GetString(obj);
    const std::size_t last = text.rfind(':');
    unsigned long long id = 0;
    // In "oa:ScalarInst:12" the last colon is at index 13, so the number is read from index 14 and
    // gives 12. "oa:12" has its last colon at index 2, and the id stays 0, meaning none.
    if (text.compare(0, 3, "oa:") == 0 && last != std::string::npos && last > 3)
        id = std::strtoull(text.c_str() + last + 1, nullptr, 10);
    const oaObject* object = id ? Kit::instance().liveObject(id) : nullptr;
    // A non-null object proves that the prefix test passed, so last - 3 cannot wrap. The type in
    // the text must also match the live object's: 10 characters from index 3 in the example above.
    if (!object || text.compare(3, last - 3, typeName(object)) != 0) {
        if (interp)
            Tcl_SetObjResult(interp, Tcl_ObjPrintf("\"%s\" names no OpenAccess object", text.c_str()));
        return TCL_ERROR;
    }
    // The old representation goes only after the checks have passed, so a failed conversion leaves
    // the value as it was. Tcl_GetString has already made sure that the text exists without it.
    if (obj->typePtr && obj->typePtr->freeIntRepProc)
        obj->typePtr->freeIntRepProc(obj);
    setId(obj, id);
    return TCL_OK;
}

// Null becomes an empty Tcl value, which is how a lookup tells a script that it found nothing.
Tcl_Obj* newObject(const oaObject* object)
{
    if (!object)
        return Tcl_NewObj();
    Tcl_Obj* obj = Tcl_NewObj();
    setId(obj, object->kitId());
    // A new Tcl object starts with an empty string as its text. Dropping that makes Tcl call
    // updateString when the text is first needed.
    Tcl_InvalidateStringRep(obj);
    return obj;
}

// The kit object an argument names, of the wanted type when one is given.
oaObject* objectArg(Tcl_Interp* interp, Tcl_Obj* arg, oaTypeEnum wanted = oaTypeEnum(0))
{
    if (Tcl_ConvertToType(interp, arg, &kitObjectType) != TCL_OK)
        return nullptr;
    // A value that already has this type passes the conversion without a new check, though its
    // object may have died since, so the number is looked up again here.
    oaObject* object = Kit::instance().liveObject(idOf(arg));
    if (!object) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("\"%s\" names an OpenAccess object that no longer exists", Tcl_GetString(arg)));
        return nullptr;
    }
    // Zero accepts any type. The match is exact, and the commands rely on it when they static_cast
    // the result.
    if (wanted && object->getType() != wanted) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("\"%s\" is no %s", Tcl_GetString(arg), oakit::text(oaType(wanted).getName()).c_str()));
        return nullptr;
    }
    return object;
}

// Uses the name space in which getName and getCellName write the names of designs and instances,
// so a script can pass such a name back.
oaScalarName nameArg(Tcl_Obj* arg)
{
    return oaScalarName(oaNativeNS(), Tcl_GetString(arg));
}

int setText(Tcl_Interp* interp, const oaString& text)
{
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text, int(text.getLength())));
    return TCL_OK;
}

using Command = int (*)(Tcl_Interp*, int, Tcl_Obj* const*);

int libFind(Tcl_Interp* interp, int, Tcl_Obj* const* objv)
{
    Tcl_SetObjResult(interp, newObject(oaLib::find(nameArg(objv[1]))));
    return TCL_OK;
}

int designOpen(Tcl_Interp* interp, int objc, Tcl_Obj* const* objv)
{
    const char* mode = objc > 4 ? Tcl_GetString(objv[4]) : "r";
    // Only the length is tested here; the letter itself goes on to oaDesign::open.
    if (std::strlen(mode) != 1) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("mode must be r, a or w, not \"%s\"", mode));
        return TCL_ERROR;
    }
    oaDesign* design = oaDesign::open(nameArg(objv[1]), nameArg(objv[2]), nameArg(objv[3]), mode[0]);
    if (!design) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("no design %s/%s/%s", Tcl_GetString(objv[1]), Tcl_GetString(objv[2]),
                                               Tcl_GetString(objv[3])));
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, newObject(design));
    return TCL_OK;
}

int getTopBlock(Tcl_Interp* interp, int, Tcl_Obj* const* objv)
{
    auto* design = static_cast<oaDesign*>(objectArg(interp, objv[1], oacDesignType));
    // objectArg has already put its message in the interpreter, so the commands only pass the
    // failure on.
    if (!design)
        return TCL_ERROR;
    Tcl_SetObjResult(interp, newObject(design->getTopBlock()));
    return TCL_OK;
}

int instFind(Tcl_Interp* interp, int, Tcl_Obj* const* objv)
{
    auto* block = static_cast<oaBlock*>(objectArg(interp, objv[1], oacBlockType));
    if (!block)
        return TCL_ERROR;
    Tcl_SetObjResult(interp, newObject(oaInst::find(block, oaSimpleName(oaNativeNS(), Tcl_GetString(objv[2])))));
    return TCL_OK;
}

// Chooses by exact type, so an object that is not a library, design or scalar instance fails. A
// design answers with its cell's name, the same as getCellName gives.
int getName(Tcl_Interp* interp, int, Tcl_Obj* const* objv)
{
    oaObject* object = objectArg(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    oaString name;
    switch (object->getType()) {
    case oacLibType: {
        oaScalarName n;
        static_cast<oaLib*>(object)->getName(n);
        n.get(name);
        break;
    }
    case oacDesignType: static_cast<oaDesign*>(object)->getCellName(oaNativeNS(), name); break;
    case oacScalarInstType: static_cast<oaInst*>(object)->getName(oaNativeNS(), name); break;
    default:
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("\"%s\" has no name", Tcl_GetString(objv[1])));
        return TCL_ERROR;
    }
    return setText(interp, name);
}

int getCellName(Tcl_Interp* interp, int, Tcl_Obj* const* objv)
{
    oaObject* object = objectArg(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    oaString name;
    if (object->getType() == oacDesignType) {
        static_cast<oaDesign*>(object)->getCellName(oaNativeNS(), name);
    } else if (object->getType() == oacScalarInstType) {
        static_cast<oaInst*>(object)->getCellName(oaNativeNS(), name);
    } else {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("\"%s\" has no cell name", Tcl_GetString(objv[1])));
        return TCL_ERROR;
    }
    return setText(interp, name);
}

int getType(Tcl_Interp* interp, int, Tcl_Obj* const* objv)
{
    oaObject* object = objectArg(interp, objv[1]);
    if (!object)
        return TCL_ERROR;
    return setText(interp, object->getType().getName());
}

// The script's value is left as it is. If closing ends the design's life, a later use of that
// value fails in objectArg and does not reach freed memory.
int closeDesign(Tcl_Interp* interp, int, Tcl_Obj* const* objv)
{
    auto* design = static_cast<oaDesign*>(objectArg(interp, objv[1], oacDesignType));
    if (!design)
        return TCL_ERROR;
    design->close();
    return TCL_OK;
}

// One row of the command table. Tcl keeps a pointer to the row as the command's client data, so
// rows must live as long as the interpreters that use them.
struct CommandSpec {
    const char* name;
    Command run;
    // Both counts leave out the command word itself.
    int minArgs, maxArgs;
    const char* usage;
};

const CommandSpec commands[] = {
    {"LibFind", &libFind, 1, 1, "name"},
    {"DesignOpen", &designOpen, 3, 4, "lib cell view ?mode?"},
    {"getTopBlock", &getTopBlock, 1, 1, "design"},
    {"InstFind", &instFind, 2, 2, "block name"},
    {"getName", &getName, 1, 1, "object"},
    {"getCellName", &getCellName, 1, 1, "object"},
    {"getType", &getType, 1, 1, "object"},
    {"close", &closeDesign, 1, 1, "design"},
};

// Fails the command with the exception's message and keeps the exception
// for the kit's Tcl_Eval to throw when the evaluation has ended.
int stopEvaluation(Tcl_Interp* interp, oaTcl::oaTclEngine::Pending exception)
{
    // The message is copied out before the exception is moved into the engine.
    const oaString message = std::visit([](const auto& e) { return e.getMsg(); }, exception);
    if (oaTcl::oaTclEngine* engine = oaTcl::engineOf(interp))
        engine->pending = std::move(exception);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message, int(message.getLength())));
    return TCL_ERROR;
}

// Argument counts are checked here; a kit exception of the command fails it.
int dispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv)
{
    const auto* spec = static_cast<const CommandSpec*>(data);
    // objc includes the command word: "DesignOpen lib cell view r" has objc 5, so 4 arguments,
    // within its 3 to 4. This check is what lets the commands index objv without testing it.
    if (objc - 1 < spec->minArgs || objc - 1 > spec->maxArgs) {
        Tcl_WrongNumArgs(interp, 1, objv, spec->usage);
        return TCL_ERROR;
    }
    // Tcl is C code, and a C++ exception must not unwind through its frames, so kit exceptions
    // stop here.
    try {
        return spec->run(interp, objc, objv);
    } catch (const oaException& e) {
        return stopEvaluation(interp, e);
    } catch (const oaLang::oaLangException& e) {
        return stopEvaluation(interp, e);
    }
}

// Throws a parked exception even when the script caught the Tcl error with catch, because catching
// it there does not empty the engine's slot.
template <class Eval>
int evaluate(Tcl_Interp* interp, Eval&& eval)
{
    oaTcl::oaTclEngine* engine = interp ? oaTcl::engineOf(interp) : nullptr;
    // A leftover from a command run outside evaluate must not be blamed on this script.
    if (engine)
        engine->pending.reset();
    const int code = eval();
    // Looked up again because the script may have changed what is tied to the interpreter while it
    // ran.
    engine = interp ? oaTcl::engineOf(interp) : nullptr;
    if (engine && engine->pending) {
        // Copied out and cleared before the throw, so the slot is empty for the next evaluation.
        const oaTcl::oaTclEngine::Pending exception = *engine->pending;
        engine->pending.reset();
        // The visitor throws the concrete type, so callers can catch oaException or
        // oaLangException and never see the variant.
        std::visit([](const auto& e) { throw e; }, exception);
    }
    return code;
}

} // namespace

namespace oaTcl {

// Hands back a new Tcl object with a reference count of zero, which the receiver has to take up; a
// null instance gives an empty value.
void TclTraits<oaInst*, 0>::assign(Tcl_Obj*& obj, oaInst* value)
{
    obj = newObject(value);
}

} // namespace oaTcl

int oaTclEval(Tcl_Interp* interp, const char* script)
{
    // The length -1 makes Tcl read the script up to its terminating null.
    return evaluate(interp, [&] { return Tcl_EvalEx(interp, script, -1, 0); });
}

int oaTclEvalFile(Tcl_Interp* interp, const char* path)
{
    return evaluate(interp, [&] { return Tcl_EvalFile(interp, path); });
}

// The C linkage and the name follow Tcl's convention for package initialisation, which lets its
// load command find the function for "oa".
extern "C" int Oa_Init(Tcl_Interp* interp)
{
    Kit::instance().enterAnytime("Oa_Init");
    if (!interp)
        return TCL_ERROR;
    if (!oaTcl::engineOf(interp)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("no OpenAccess Tcl engine for this interpreter", -1));
        return TCL_ERROR;
    }
    // The observer is shared by all interpreters, so a later Oa_Init leaves the existing one and
    // its enabled state alone.
    if (!oaTcl::oaTclPcellObserver::obj)
        oaTcl::oaTclPcellObserver::obj = new oaTcl::oaTclPcellObserver;
    if (const int code = Tcl_PkgProvide(interp, "oa", "2.2"); code != TCL_OK)
        return code;
    for (const CommandSpec& spec : commands) {
        const std::string name = std::string("::oa::") + spec.name;
        // Tcl_CreateNamespace fails for a name that exists. The test lets the first pass create it
        // and allows Oa_Init to run again.
        if (!Tcl_FindNamespace(interp, "::oa", nullptr, 0))
            Tcl_CreateNamespace(interp, "::oa", nullptr, nullptr);
        // The row passed as client data tells dispatch which command was called. It lies in a
        // static table, so no delete callback is needed; the const_cast is there because
        // ClientData is a plain void pointer, and dispatch casts it back to const.
        Tcl_CreateObjCommand(interp, name.c_str(), &dispatch, const_cast<CommandSpec*>(&spec), nullptr);
    }
    return TCL_OK;
}

} // namespace oa
