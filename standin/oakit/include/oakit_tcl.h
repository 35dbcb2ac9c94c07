#pragma once

// Stand-in for the OpenAccess kit's Tcl layer: the script engine made for an
// interpreter, the "oa" package with its commands, the pcell observer and the
// converter that makes Tcl objects of kit objects.
//
// A kit exception in a command passes out of Tcl_Eval or Tcl_EvalFile to
// their caller, as with the kit. Tcl itself never sees the exception, which
// would leave the interpreter unusable: the command fails with its message,
// and the two calls, routed through the kit by this header, throw it once the
// evaluation has ended (a script that catches the failure goes on until then).

#include "oakit_design.h"

#include <tcl.h>

namespace oa {

int oaTclEval(Tcl_Interp* interp, const char* script);
int oaTclEvalFile(Tcl_Interp* interp, const char* path);
#define Tcl_Eval oaTclEval
#define Tcl_EvalFile oaTclEvalFile

namespace oaLang {

// A failure of the language binding itself.
class oaLangException {
public:
    explicit oaLangException(const oaString& message) : m_msg(message) {}
    const oaString& getMsg() const { return m_msg; }

private:
    oaString m_msg;
};

} // namespace oaLang

namespace oaTcl {

class oaTclEngine;

// A counted reference to an engine; the engine lives on while its
// interpreter does.
class oaTclEngineRef {
public:
    oaTclEngineRef() = default;
    explicit oaTclEngineRef(oaTclEngine* engine);
    oaTclEngineRef(const oaTclEngineRef& other);
    oaTclEngineRef& operator=(const oaTclEngineRef& other);
    ~oaTclEngineRef();
    oaTclEngine* get() const { return m_engine; }

private:
    oaTclEngine* m_engine = nullptr;
};

class oaTclEngineFactory {
public:
    // The engine of that interpreter, made on first use.
    static oaTclEngineRef create(Tcl_Interp* interp);
};

// Reports the pcell evaluation errors of design opens while enabled. Made by
// the first Oa_Init of the process.
class oaTclPcellObserver {
public:
    static oaTclPcellObserver* obj;

    bool isEnabled() const { return m_enabled; }
    void enable() { m_enabled = true; }
    void disable() { m_enabled = false; }

private:
    bool m_enabled = true;
};

template <class T, int N>
struct TclTraits;

template <>
struct TclTraits<oaInst*, 0> {
    // Makes `obj` a new Tcl object naming the instance.
    static void assign(Tcl_Obj*& obj, oaInst* value);
};

// Converts a kit value to a new Tcl object. The object dies with the
// converter unless release() hands it over.
template <class T>
class TclCnv {
public:
    explicit TclCnv(T value) { TclTraits<T, 0>::assign(m_obj, value); }
    ~TclCnv()
    {
        if (m_obj) {
            Tcl_IncrRefCount(m_obj);
            Tcl_DecrRefCount(m_obj);
        }
    }
    TclCnv(const TclCnv&) = delete;
    TclCnv& operator=(const TclCnv&) = delete;

    Tcl_Obj* get() const { return m_obj; }
    Tcl_Obj* release()
    {
        Tcl_Obj* obj = m_obj;
        m_obj = nullptr;
        return obj;
    }

private:
    Tcl_Obj* m_obj = nullptr;
};

} // namespace oaTcl

// The package initialiser: provides package "oa" 2.2 and its commands in an
// interpreter whose engine exists. 0 on success, a Tcl error code otherwise.
extern "C" int Oa_Init(Tcl_Interp* interp);

} // namespace oa
