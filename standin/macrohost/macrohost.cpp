/*
 * Keeps the table of what a binding plug-in registers and runs calls against it. The registering
 * methods check their input, throw MacroError on bad data and append a Registration. A call finds
 * its entry, puts the arguments in a Frame and hands that to the plug-in's invoker, which reads
 * arguments and reports a result through the same frame. m_mutex guards the table and the owned
 * objects but is not held while an invoker or deleter runs, so these may call the host. Pointers
 * to entries are used after unlocking, so the table must not move or drop entries.
 */
#include "macrohost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace kvmacro {

namespace {

// More parameters than any C function binding has; a larger count is garbage.
constexpr std::int32_t maxArguments = 64;

// Tells a null array from an empty one, which parameterList shows alike as "()": with a count of 0
// the first gives "none", the second "empty array". A null array with a larger count gives
// "missing", though checkTypes refuses that on registration.
std::string codeList(const Registration& r)
{
    if (r.argTypesNull)
        return r.argCount == 0 ? "none" : "missing";
    if (r.argTypes.empty())
        return "empty array";
    std::string list;
    for (std::size_t i = 0; i < r.argTypes.size(); ++i)
        list += (i ? ", " : "") + std::to_string(r.argTypes[i]);
    return list;
}

std::string parameterList(const Registration& r)
{
    std::string list;
    for (std::size_t i = 0; i < r.argTypes.size(); ++i)
        list += std::string(i ? ", " : "") + typeCodeName(r.argTypes[i]);
    return "(" + list + ")";
}

const char* kindName(MacroValue::Kind kind)
{
    switch (kind) {
    case MacroValue::Kind::Void: return "no value";
    case MacroValue::Kind::Bool: return "a truth value";
    case MacroValue::Kind::Int: return "an int";
    case MacroValue::Kind::Int64: return "a 64-bit int";
    case MacroValue::Kind::Double: return "a double";
    case MacroValue::Kind::Text: return "a text";
    case MacroValue::Kind::Null: return "NULL";
    case MacroValue::Kind::Pointer: return "a pointer";
    case MacroValue::Kind::Object: return "an object";
    }
    // Reached by a kind without a case above; as there is no default label, a compiler can warn
    // about one.
    return "a value";
}

// The noreturn mark lets argDouble, argBool and others end in this call without returning a value.
[[noreturn]] void wrongKind(std::int32_t index, const MacroValue& value, const char* wanted)
{
    throw MacroError("argument " + std::to_string(index) + ": " + kindName(value.kind()) + " given where " + wanted +
                     " is expected");
}

// A truth value, an integer in range or a double without fraction in range.
template <class Int>
Int wholeArgument(const MacroValue& v, std::int32_t index, const char* wanted)
{
    // Both limits are held as long long, so the same comparisons serve int and long long.
    constexpr long long low = std::numeric_limits<Int>::min(), high = std::numeric_limits<Int>::max();
    switch (v.kind()) {
    case MacroValue::Kind::Bool:
    case MacroValue::Kind::Int:
    case MacroValue::Kind::Int64:
        if (v.asInt() >= low && v.asInt() <= high)
            return Int(v.asInt());
        break;
    case MacroValue::Kind::Double: {
        // -low is a power of two, exact as a double even where high is not.
        const double d = v.asDouble();
        // A NaN fails the first test and an infinity the range. For int, 2147483647.0 passes and
        // 2147483648.0 does not. For long long, high would round up to 2 to the power of 63 as a
        // double, so testing against it with <= would let through a value that does not fit.
        if (std::trunc(d) == d && d >= double(low) && d < -double(low))
            return Int(d);
        break;
    }
    default:
        wrongKind(index, v, wanted);
    }
    // Reached when the kind is right but the value is not, such as 2.5 or 3000000000 for an int.
    throw MacroError("argument " + std::to_string(index) + ": " + v.toString() + " cannot be read as " + wanted);
}

// Throws on the first problem found. The order matters: the count and the array pointer are
// checked before the loop reads argCount entries from plug-in memory.
void checkTypes(const char* what, const char* name, std::int32_t resultType, std::int32_t argCount,
                const std::int32_t* argTypes)
{
    const std::string where = std::string(what) + (name ? std::string(" \"") + name + "\"" : std::string());
    // The range tests here and below rely on the type codes being contiguous. Void is the lowest
    // and is accepted as a result but not as an argument, whose range starts at MacroBindingBool.
    if (resultType < MacroBindingVoid || resultType > MacroBindingOtherPointer)
        throw MacroError(where + ": unknown result type " + std::to_string(resultType));
    // 64 arguments are accepted, 65 are not.
    if (argCount < 0 || argCount > maxArguments)
        throw MacroError(where + ": argument count " + std::to_string(argCount) + " out of range");
    if (argCount > 0 && !argTypes)
        throw MacroError(where + ": " + std::to_string(argCount) + " arguments but no type array");
    for (std::int32_t i = 0; i < argCount; ++i)
        if (argTypes[i] < MacroBindingBool || argTypes[i] > MacroBindingOtherPointer)
            throw MacroError(where + ": argument " + std::to_string(i) + " has unknown type " +
                             std::to_string(argTypes[i]));
}

// Callers run this before they put the name into a std::string, which must not be built from a
// null pointer.
void checkName(const char* what, const char* name)
{
    if (!name || !*name)
        throw MacroError(std::string(what) + " without a name");
}

// Checks what a constructor, member or function is called with, then gives
// its registration the argument types, the invoker and its context.
void setCallable(Registration& r, const char* what, const char* name, std::int32_t resultType, std::int32_t argCount,
                 const std::int32_t* argTypes, MacroBindingInvoker invoker, void* context)
{
    checkTypes(what, name, resultType, argCount, argTypes);
    if (!invoker)
        throw MacroError(std::string(what) + " \"" + name + "\" without an invoker");
    r.argCount = argCount;
    // Kept apart because argTypes is empty both for a null array and for an array with a count of
    // 0.
    r.argTypesNull = !argTypes;
    // The codes are copied, so the plug-in's array need not outlive the registration.
    if (argTypes)
        r.argTypes.assign(argTypes, argTypes + argCount);
    r.invoker = invoker;
    r.context = context;
}

} // namespace

// Gives one line without a line break; define("A", "1") becomes "define A 1". Callables show their
// types twice, as names and as the raw codes.
std::string describe(const Registration& r)
{
    std::ostringstream line;
    switch (r.kind) {
    case Registration::Kind::Define:
        line << "define " << r.name << " " << r.text;
        break;
    case Registration::Kind::Class:
        line << "class " << r.name << "  size " << r.size;
        break;
    case Registration::Kind::Constructor:
        line << "constructor " << r.name << parameterList(r) << "  codes <- " << codeList(r);
        break;
    case Registration::Kind::Member:
        line << "member " << typeCodeName(r.resultType) << " " << r.className << "::" << r.name << parameterList(r)
             << "  codes " << r.resultType << " <- " << codeList(r) << "  flags " << r.flags;
        break;
    case Registration::Kind::Function:
        line << "function " << typeCodeName(r.resultType) << " " << r.name << parameterList(r) << "  codes "
             << r.resultType << " <- " << codeList(r);
        break;
    }
    return line.str();
}

// The state of one call, living on the stack of call(). The invoker sees just the MacroBindingCall
// base, and frame() casts back to this type. The arguments go away with the frame, so an invoker
// must not keep pointers into them after it returns.
struct MacroHost::Frame : MacroBindingCall {
    const Registration* callee = nullptr;
    void* self = nullptr;
    std::vector<MacroValue> args;
    // Empty until a result is reported, which keeps "nothing reported" apart from a reported void.
    std::optional<MacroValue> result;
    std::vector<std::string> hostCalls;
};

// Runs the plug-in's deleters, so its code must still be loaded. No lock is taken, so no other
// thread may be using the host by now.
MacroHost::~MacroHost()
{
    for (const OwnedObject& owned : m_objects)
        owned.deleter(owned.object);
}

// Returns a copy, so callers can walk it without the lock while the table grows.
std::vector<Registration> MacroHost::registrations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_registrations.begin(), m_registrations.end()};
}

// Searches from the newest entry: after define("A", "1") and define("A", "2") the answer is "2",
// though both stay in the table.
std::optional<std::string> MacroHost::defined(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it)
        if (it->kind == Registration::Kind::Define && it->name == name)
            return it->text;
    return std::nullopt;
}

// Gives the newest id when a name was registered twice, and 0 when no class has the name.
std::int32_t MacroHost::classId(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it)
        if (it->kind == Registration::Kind::Class && it->name == name)
            return it->classId;
    return 0;
}

// Takes the lock itself, so a caller must not hold it: std::mutex cannot be locked twice by one
// thread. Class ids are handed out under that lock, so two threads never get the same one.
Registration& MacroHost::add(Registration registration)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (registration.kind == Registration::Kind::Class)
        registration.classId = m_nextClassId++;
    m_registrations.push_back(std::move(registration));
    return m_registrations.back();
}

// Takes no lock; the caller must hold m_mutex.
const Registration* MacroHost::classRegistration(std::int32_t classId) const
{
    for (const Registration& r : m_registrations)
        if (r.kind == Registration::Kind::Class && r.classId == classId)
            return &r;
    return nullptr;
}

void MacroHost::define(const char* name, const char* text)
{
    checkName("define", name);
    // An empty text is a valid definition, a null one is not.
    if (!text)
        throw MacroError(std::string("define \"") + name + "\" without a text");
    Registration r;
    r.kind = Registration::Kind::Define;
    r.name = name;
    r.text = text;
    add(std::move(r));
}

std::int32_t MacroHost::registerClass(const char* name, std::size_t size, MacroBindingDeleter deleter)
{
    checkName("class", name);
    // The deleter is required here because owned objects are later freed through it without
    // another check.
    if (size == 0 || !deleter)
        throw MacroError(std::string("class \"") + name + "\" without a size or a deleter");
    Registration r;
    r.kind = Registration::Kind::Class;
    r.name = name;
    r.size = size;
    r.deleter = deleter;
    // The id is read from the stored entry, as add sets it there and the local r has been moved
    // from.
    return add(std::move(r)).classId;
}

void MacroHost::registerConstructor(std::int32_t classId, std::int32_t argCount, const std::int32_t* argTypes,
                                    MacroBindingInvoker invoker, void* context)
{
    Registration r;
    {
        // The scope ends the lock before add below takes it again. The name is copied out while
        // the lock is held.
        std::lock_guard<std::mutex> lock(m_mutex);
        const Registration* owner = classRegistration(classId);
        if (!owner)
            throw MacroError("constructor of unknown class " + std::to_string(classId));
        // A constructor carries its class name as its own name, which is what construct searches
        // for.
        r.name = r.className = owner->name;
    }
    // The void type merely satisfies the result check; setCallable does not store a result type.
    setCallable(r, "constructor of", r.name.c_str(), MacroBindingVoid, argCount, argTypes, invoker, context);
    r.kind = Registration::Kind::Constructor;
    r.classId = classId;
    add(std::move(r));
}

void MacroHost::registerMember(std::int32_t classId, const char* name, std::int32_t resultType, std::int32_t argCount,
                               const std::int32_t* argTypes, MacroBindingInvoker invoker, void* context,
                               std::int32_t flags)
{
    checkName("member", name);
    Registration r;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Registration* owner = classRegistration(classId);
        if (!owner)
            throw MacroError(std::string("member \"") + name + "\" of unknown class " + std::to_string(classId));
        r.className = owner->name;
    }
    setCallable(r, "member", name, resultType, argCount, argTypes, invoker, context);
    r.kind = Registration::Kind::Member;
    r.name = name;
    r.classId = classId;
    // setCallable checks the result type but leaves storing it to its callers. The flags are
    // stored unchecked, and describe prints them.
    r.resultType = resultType;
    r.flags = flags;
    add(std::move(r));
}

void MacroHost::registerFunction(const char* name, std::int32_t resultType, std::int32_t argCount,
                                 const std::int32_t* argTypes, MacroBindingInvoker invoker, void* context)
{
    checkName("function", name);
    Registration r;
    setCallable(r, "function", name, resultType, argCount, argTypes, invoker, context);
    r.kind = Registration::Kind::Function;
    r.name = name;
    r.resultType = resultType;
    add(std::move(r));
}

// Picks the newest entry with the right kind, name and argument count, so functions of one name
// can coexist if their counts differ; the argument types play no part. For a function the class id
// is ignored. On failure it returns null and sets *error.
const Registration* MacroHost::findCallee(Registration::Kind kind, std::int32_t classId, const std::string& name,
                                          std::size_t argCount, std::string* error) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Registration* sameName = nullptr;
    for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it) {
        if (it->kind != kind || it->name != name || (kind != Registration::Kind::Function && it->classId != classId))
            continue;
        if (std::size_t(it->argCount) == argCount)
            return &*it;
        // Goes on after a wrong count, as an older entry may fit. If none does, the message names
        // the count of the oldest: with f registered for 1 and then 2 arguments, a call with 3
        // reports "f takes 1 arguments, 3 given".
        sameName = &*it;
    }
    if (sameName)
        *error = name + " takes " + std::to_string(sameName->argCount) + " arguments, " + std::to_string(argCount) +
                 " given";
    else
        *error = "nothing registered as " + name;
    return nullptr;
}

CallResult MacroHost::callFunction(const std::string& name, std::vector<MacroValue> args)
{
    CallResult result;
    const Registration* callee = findCallee(Registration::Kind::Function, 0, name, args.size(), &result.error);
    // When the lookup fails, result goes back with the error that findCallee wrote.
    return callee ? call(callee, nullptr, std::move(args)) : result;
}

CallResult MacroHost::construct(const std::string& className, std::vector<MacroValue> args)
{
    CallResult result;
    // classId locks and unlocks before findCallee locks again. If the class was registered twice,
    // constructors of the older id are not found.
    const std::int32_t id = classId(className);
    const Registration* callee =
        findCallee(Registration::Kind::Constructor, id, className, args.size(), &result.error);
    return callee ? call(callee, nullptr, std::move(args)) : result;
}

CallResult MacroHost::callMember(const std::string& className, void* self, const std::string& member,
                                 std::vector<MacroValue> args)
{
    CallResult result;
    const std::int32_t id = classId(className);
    const Registration* callee = findCallee(Registration::Kind::Member, id, member, args.size(), &result.error);
    // Puts the class in front, as in "C::m takes 1 arguments, 2 given".
    if (!callee)
        result.error = className + "::" + result.error;
    return callee ? call(callee, self, std::move(args)) : result;
}

// Calls an entry by its position in registrations(), which also reaches one hidden by a newer
// entry of the same name. The argument count is not compared here; a missing argument shows when
// the invoker reads it.
CallResult MacroHost::callRegistration(std::size_t index, void* self, std::vector<MacroValue> args)
{
    const Registration* callee = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Entries without an invoker, such as defines and classes, are refused.
        if (index < m_registrations.size() && m_registrations[index].invoker)
            callee = &m_registrations[index];
    }
    if (!callee) {
        CallResult result;
        result.error = "registration " + std::to_string(index) + " cannot be called";
        return result;
    }
    return call(callee, self, std::move(args));
}

// Turns any C++ exception from the invoker into an error text, so callers check ok instead of
// catching. A result reported before the exception is dropped.
CallResult MacroHost::call(const Registration* callee, void* self, std::vector<MacroValue> args)
{
    Frame frame;
    frame.context = callee->context;
    frame.callee = callee;
    frame.self = self;
    frame.args = std::move(args);
    CallResult result;
    try {
        callee->invoker(&frame);
        result.ok = true;
        // Stays empty if the invoker reported nothing; the call still counts as ok.
        result.value = std::move(frame.result);
    } catch (const std::exception& e) {
        result.error = callee->name + ": " + e.what();
    } catch (...) {
        result.error = callee->name + ": unknown exception";
    }
    // Done after the try block, so the trace of a failed call is kept too.
    result.hostCalls = std::move(frame.hostCalls);
    return result;
}

std::size_t MacroHost::ownedObjectCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_objects.size();
}

bool MacroHost::releaseObject(void* object)
{
    OwnedObject owned{};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(m_objects.begin(), m_objects.end(), [object](const OwnedObject& o) { return o.object == object; });
        if (it == m_objects.end())
            return false;
        // Copied and erased under the lock, so of two threads releasing the same entry just one
        // runs the deleter. The deleter runs after unlocking because it is plug-in code that may
        // call the host.
        owned = *it;
        m_objects.erase(it);
    }
    owned.deleter(owned.object);
    return true;
}

MacroHost::Frame& MacroHost::frame(MacroBindingCall* call)
{
    if (!call)
        throw MacroError("host called without a call frame");
    // Valid because the invoker gets its MacroBindingCall from call(), which always passes a
    // Frame; a plug-in must not pass one it made itself.
    return *static_cast<Frame*>(call);
}

const MacroValue& MacroHost::argument(Frame& frame, std::int32_t index, const char* reader)
{
    // Logged before the range check, so a failed read is in the trace as well, for example "argInt
    // 5".
    frame.hostCalls.push_back(std::string(reader) + " " + std::to_string(index));
    if (index < 0 || std::size_t(index) >= frame.args.size())
        throw MacroError("argument " + std::to_string(index) + " missing");
    return frame.args[std::size_t(index)];
}

void MacroHost::setResult(Frame& frame, MacroValue value, const char* writer)
{
    frame.hostCalls.emplace_back(writer);
    // A call reports at most one result, and a void one counts: returnInt after returnVoid throws.
    // The attempt is already in the trace by then.
    if (frame.result)
        throw MacroError(std::string(writer) + " after a result was already reported");
    frame.result = std::move(value);
}

std::int32_t MacroHost::argCount(MacroBindingCall* call)
{
    Frame& f = frame(call);
    f.hostCalls.emplace_back("argCount");
    // Counts the values given, while argType goes by the declared types. The two can differ
    // through callRegistration: with 3 values for 2 declared parameters this returns 3, and
    // argType(2) throws.
    return std::int32_t(f.args.size());
}

std::int32_t MacroHost::argType(MacroBindingCall* call, std::int32_t index)
{
    Frame& f = frame(call);
    f.hostCalls.push_back("argType " + std::to_string(index));
    if (index < 0 || index >= f.callee->argCount)
        throw MacroError("argument " + std::to_string(index) + " missing");
    return f.callee->argTypes[std::size_t(index)];
}

int MacroHost::argInt(MacroBindingCall* call, std::int32_t index)
{
    return wholeArgument<int>(argument(frame(call), index, "argInt"), index, "an int");
}

long long MacroHost::argInt64(MacroBindingCall* call, std::int32_t index)
{
    return wholeArgument<long long>(argument(frame(call), index, "argInt64"), index, "a 64-bit int");
}

// Refuses a truth value, which argInt accepts. Integers beyond 2 to the power of 53 may be
// rounded: 9007199254740993 becomes 9007199254740992.
double MacroHost::argDouble(MacroBindingCall* call, std::int32_t index)
{
    const MacroValue& v = argument(frame(call), index, "argDouble");
    switch (v.kind()) {
    case MacroValue::Kind::Int:
    case MacroValue::Kind::Int64:
        return double(v.asInt());
    case MacroValue::Kind::Double:
        return v.asDouble();
    default:
        wrongKind(index, v, "a number");
    }
}

// Any integer other than 0 is true; a double is refused, even a whole one.
bool MacroHost::argBool(MacroBindingCall* call, std::int32_t index)
{
    const MacroValue& v = argument(frame(call), index, "argBool");
    switch (v.kind()) {
    case MacroValue::Kind::Bool:
    case MacroValue::Kind::Int:
    case MacroValue::Kind::Int64:
        return v.asInt() != 0;
    default:
        wrongKind(index, v, "a truth value");
    }
}

const char* MacroHost::argString(MacroBindingCall* call, std::int32_t index)
{
    const MacroValue& v = argument(frame(call), index, "argString");
    switch (v.kind()) {
    case MacroValue::Kind::Text:
        return v.asText().c_str();
    // A null text reaches the invoker as a null pointer, so it has to be told apart from an empty
    // text there.
    case MacroValue::Kind::Null:
        return nullptr;
    default:
        wrongKind(index, v, "a text");
    }
}

// Takes NULL, pointers, objects and texts, and refuses numbers. The class of an object is not
// compared with the declared type, so the caller must pass a matching one.
void* MacroHost::argPointer(MacroBindingCall* call, std::int32_t index)
{
    Frame& f = frame(call);
    const MacroValue& v = argument(f, index, "argPointer");
    switch (v.kind()) {
    case MacroValue::Kind::Null:
        return nullptr;
    case MacroValue::Kind::Pointer:
    case MacroValue::Kind::Object:
        return v.asPointer();
    case MacroValue::Kind::Text:
        // The call's own copy of the text, terminator included.
        return f.args[std::size_t(index)].textBuffer();
    default:
        wrongKind(index, v, "a pointer");
    }
}

void* MacroHost::selfPointer(MacroBindingCall* call)
{
    Frame& f = frame(call);
    f.hostCalls.emplace_back("selfPointer");
    // Null in functions and constructors started through callFunction or construct, which pass no
    // object.
    return f.self;
}

void MacroHost::returnVoid(MacroBindingCall* call)
{
    setResult(frame(call), MacroValue(), "returnVoid");
}

void MacroHost::returnInt(MacroBindingCall* call, int value)
{
    setResult(frame(call), MacroValue::integer(value), "returnInt");
}

void MacroHost::returnInt64(MacroBindingCall* call, long long value)
{
    setResult(frame(call), MacroValue::int64(value), "returnInt64");
}

void MacroHost::returnDouble(MacroBindingCall* call, double value)
{
    setResult(frame(call), MacroValue::real(value), "returnDouble");
}

void MacroHost::returnBool(MacroBindingCall* call, bool value)
{
    setResult(frame(call), MacroValue::boolean(value), "returnBool");
}

void MacroHost::returnString(MacroBindingCall* call, const char* text)
{
    // A null pointer becomes the NULL value, so the caller can tell it from an empty text.
    setResult(frame(call), text ? MacroValue::text(text) : MacroValue::null(), "returnString");
}

void MacroHost::returnPointer(MacroBindingCall* call, void* pointer)
{
    setResult(frame(call), MacroValue::pointer(pointer), "returnPointer");
}

void MacroHost::returnObject(MacroBindingCall* call, void* object, std::int32_t classId, bool owned)
{
    Frame& f = frame(call);
    MacroBindingDeleter deleter = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Registration* owner = classRegistration(classId);
        // Thrown before the object is taken over, so with an unknown class it stays the plug-in's
        // to free. The class id must be valid even when the object is null.
        if (!owner)
            throw MacroError("object of unknown class " + std::to_string(classId));
        deleter = owner->deleter;
    }
    // Owned from here on, even if reporting it fails.
    if (object && owned) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_objects.push_back({object, deleter});
    }
    // A null object is reported as NULL, without its class id.
    setResult(f, object ? MacroValue::object(object, classId) : MacroValue::null(), "returnObject");
}

} // namespace kvmacro
