#pragma once

#include <cstddef>
#include <cstdint>

// Type codes of the macro-binding registry: what a bound function returns and
// what each of its parameters is. They travel as 32-bit integers.
enum MacroBindingType : std::int32_t {
    MacroBindingVoid = 0,         // results only
    MacroBindingBool = 1,
    MacroBindingInt = 2,          // 32-bit signed
    MacroBindingInt64 = 3,        // 64-bit signed
    MacroBindingDouble = 4,
    MacroBindingString = 5,       // const char*
    MacroBindingPointer = 6,      // void*
    MacroBindingOtherPointer = 7, // const void*, pointers to structs
};

// The frame Korvane builds for one call of a bound function, constructor or
// member. Only the first member is the plug-in's: the context pointer given when
// the callee was registered. Everything after it belongs to Korvane.
struct MacroBindingCall {
    void* context;
};

using MacroBindingInvoker = void (*)(MacroBindingCall* call);
using MacroBindingDeleter = void (*)(void* object);

// Korvane's macro-binding registry, handed to MacroBindingPlugin::registerBindings.
// The order of the operations is the table layout Korvane implements; the
// destructor takes the first two places. Texts and type arrays passed in are
// valid only during the call: Korvane copies what it keeps.
class MacroBindingHost {
public:
    virtual ~MacroBindingHost() = default;

    virtual void define(const char* name, const char* text) = 0;
    virtual std::int32_t registerClass(const char* name, std::size_t size, MacroBindingDeleter deleter) = 0;
    virtual void registerConstructor(std::int32_t classId, std::int32_t argCount, const std::int32_t* argTypes,
                                     MacroBindingInvoker invoker, void* context) = 0;
    virtual void registerMember(std::int32_t classId, const char* name, std::int32_t resultType, std::int32_t argCount,
                                const std::int32_t* argTypes, MacroBindingInvoker invoker, void* context,
                                std::int32_t flags) = 0;
    virtual void registerFunction(const char* name, std::int32_t resultType, std::int32_t argCount,
                                  const std::int32_t* argTypes, MacroBindingInvoker invoker, void* context) = 0;

    virtual std::int32_t argCount(MacroBindingCall* call) = 0;
    virtual std::int32_t argType(MacroBindingCall* call, std::int32_t index) = 0;
    virtual int argInt(MacroBindingCall* call, std::int32_t index) = 0;
    virtual long long argInt64(MacroBindingCall* call, std::int32_t index) = 0;
    virtual double argDouble(MacroBindingCall* call, std::int32_t index) = 0;
    virtual bool argBool(MacroBindingCall* call, std::int32_t index) = 0;
    virtual const char* argString(MacroBindingCall* call, std::int32_t index) = 0;
    virtual void* argPointer(MacroBindingCall* call, std::int32_t index) = 0;
    virtual void* selfPointer(MacroBindingCall* call) = 0;

    virtual void returnVoid(MacroBindingCall* call) = 0;
    virtual void returnInt(MacroBindingCall* call, int value) = 0;
    virtual void returnInt64(MacroBindingCall* call, long long value) = 0;
    virtual void returnDouble(MacroBindingCall* call, double value) = 0;
    virtual void returnBool(MacroBindingCall* call, bool value) = 0;
    virtual void returnString(MacroBindingCall* call, const char* text) = 0;
    virtual void returnPointer(MacroBindingCall* call, void* pointer) = 0;
    virtual void returnObject(MacroBindingCall* call, void* object, std::int32_t classId, bool owned) = 0;
};
