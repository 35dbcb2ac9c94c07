#pragma once

#include "macrovalue.h"

#include "MacroBindingHost.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvmacro {

// Korvane's own failures during registration or a call (a missing argument, a
// value that does not convert, an unknown name). They pass through the
// plug-in's invoker unchanged, as Korvane's exceptions do.
class MacroError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One registration exactly as the plug-in made it, texts and type array copied.
struct Registration {
    enum class Kind { Define, Class, Constructor, Member, Function };

    Kind kind = Kind::Define;
    std::string name;         // constructors: the class's name
    std::string className;    // Constructor, Member
    std::string text;         // Define
    std::int32_t classId = 0; // Class: the id handed out; Constructor, Member: their class
    std::size_t size = 0;     // Class
    MacroBindingDeleter deleter = nullptr;
    std::int32_t resultType = 0;
    std::int32_t argCount = 0;
    bool argTypesNull = true; // whether the plug-in passed a null array
    std::vector<std::int32_t> argTypes;
    MacroBindingInvoker invoker = nullptr;
    void* context = nullptr;
    std::int32_t flags = 0;
};

// One line per registration, as "kvhost macro list" prints it.
std::string describe(const Registration& registration);

// What one call through the registry gave.
struct CallResult {
    bool ok = false;
    std::string error;                  // when not ok
    std::optional<MacroValue> value;    // none when the invoker reported nothing
    std::vector<std::string> hostCalls; // the invoker's host calls, in order ("argInt 0", "returnVoid")
};

// Our stand-in for Korvane's macro-binding registry: records every define and
// registration in order, keeps the invokers and contexts, and calls any
// registered function, constructor or member with typed arguments the way
// Korvane's macro interpreter does. Objects that bound constructors hand over
// are owned here and freed with their class's deleter.
//
// Registration happens on one thread; calls may then come from several.
class MacroHost : public MacroBindingHost {
public:
    MacroHost() = default;
    MacroHost(const MacroHost&) = delete;
    MacroHost& operator=(const MacroHost&) = delete;
    ~MacroHost() override;

    std::vector<Registration> registrations() const;
    // The text of the last define of `name`, or none.
    std::optional<std::string> defined(const std::string& name) const;
    // The id of the last class registered as `name`, or 0.
    std::int32_t classId(const std::string& name) const;

    // The last registration of the name whose parameter count matches the
    // arguments is called; a name registered twice answers with its latest.
    CallResult callFunction(const std::string& name, std::vector<MacroValue> args);
    CallResult construct(const std::string& className, std::vector<MacroValue> args);
    CallResult callMember(const std::string& className, void* self, const std::string& member,
                          std::vector<MacroValue> args);
    // Calls registration `index` itself, whatever registered after it.
    CallResult callRegistration(std::size_t index, void* self, std::vector<MacroValue> args);

    // Objects owned here; releaseObject frees one now as a macro dropping it would.
    std::size_t ownedObjectCount() const;
    bool releaseObject(void* object);

    // MacroBindingHost
    void define(const char* name, const char* text) override;
    std::int32_t registerClass(const char* name, std::size_t size, MacroBindingDeleter deleter) override;
    void registerConstructor(std::int32_t classId, std::int32_t argCount, const std::int32_t* argTypes,
                             MacroBindingInvoker invoker, void* context) override;
    void registerMember(std::int32_t classId, const char* name, std::int32_t resultType, std::int32_t argCount,
                        const std::int32_t* argTypes, MacroBindingInvoker invoker, void* context,
                        std::int32_t flags) override;
    void registerFunction(const char* name, std::int32_t resultType, std::int32_t argCount,
                          const std::int32_t* argTypes, MacroBindingInvoker invoker, void* context) override;
    std::int32_t argCount(MacroBindingCall* call) override;
    std::int32_t argType(MacroBindingCall* call, std::int32_t index) override;
    int argInt(MacroBindingCall* call, std::int32_t index) override;
    long long argInt64(MacroBindingCall* call, std::int32_t index) override;
    double argDouble(MacroBindingCall* call, std::int32_t index) override;
    bool argBool(MacroBindingCall* call, std::int32_t index) override;
    const char* argString(MacroBindingCall* call, std::int32_t index) override;
    void* argPointer(MacroBindingCall* call, std::int32_t index) override;
    void* selfPointer(MacroBindingCall* call) override;
    void returnVoid(MacroBindingCall* call) override;
    void returnInt(MacroBindingCall* call, int value) override;
    void returnInt64(MacroBindingCall* call, long long value) override;
    void returnDouble(MacroBindingCall* call, double value) override;
    void returnBool(MacroBindingCall* call, bool value) override;
    void returnString(MacroBindingCall* call, const char* text) override;
    void returnPointer(MacroBindingCall* call, void* pointer) override;
    void returnObject(MacroBindingCall* call, void* object, std::int32_t classId, bool owned) override;

private:
    struct Frame;
    struct OwnedObject {
        void* object;
        MacroBindingDeleter deleter;
    };

    Registration& add(Registration registration);
    const Registration* classRegistration(std::int32_t classId) const;
    const Registration* findCallee(Registration::Kind kind, std::int32_t classId, const std::string& name,
                                   std::size_t argCount, std::string* error) const;
    CallResult call(const Registration* callee, void* self, std::vector<MacroValue> args);
    static Frame& frame(MacroBindingCall* call);
    static const MacroValue& argument(Frame& frame, std::int32_t index, const char* reader);
    static void setResult(Frame& frame, MacroValue value, const char* writer);

    mutable std::mutex m_mutex;
    std::deque<Registration> m_registrations; // stable addresses: calls hold pointers into it
    std::vector<OwnedObject> m_objects;
    std::int32_t m_nextClassId = 1;
};

} // namespace kvmacro
