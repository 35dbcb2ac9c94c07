/*
 * Supports the binding tests: it loads a plug-in, builds the registrations a test expects and
 * compares them with the real ones. The single-row builders start from row() and fill in the
 * fields their kind uses, and table() joins groups in order. matchesTable() walks both lists by
 * index and lets rowProblem() judge each pair, keeping the ids of classes already matched so that
 * later members can be tied to them.
 */
#include "bindingtesting.h"

#include <map>

namespace cbindtest {

std::unique_ptr<kvmacro::BindingSession> loadBindings(const char* plugin)
{
    auto session = std::make_unique<kvmacro::BindingSession>();
    QString error;
    if (!session->open(QString::fromLatin1(plugin), &error)) {
        // ADD_FAILURE marks the test as failed but does not stop it, so callers must check the
        // returned pointer before using it.
        ADD_FAILURE() << plugin << ": " << error.toStdString();
        return nullptr;
    }
    return session;
}

namespace {

Expected row(Registration::Kind kind, const std::string& name)
{
    Expected e;
    e.kind = kind;
    e.name = name;
    return e;
}

} // namespace

Expected define(const std::string& name, const std::string& text)
{
    Expected e = row(Registration::Kind::Define, name);
    e.text = text;
    return e;
}

Expected function(const std::string& name, std::int32_t result, std::vector<std::int32_t> args)
{
    Expected e = row(Registration::Kind::Function, name);
    e.result = result;
    e.args = std::move(args);
    return e;
}

std::vector<Expected> functions(const std::vector<std::string>& names, std::int32_t result,
                                const std::vector<std::int32_t>& args)
{
    std::vector<Expected> rows;
    for (const std::string& name : names)
        rows.push_back(function(name, result, args));
    return rows;
}

Expected classOf(const std::string& name, std::size_t size)
{
    Expected e = row(Registration::Kind::Class, name);
    e.size = size;
    return e;
}

Expected constructor(const std::string& className, std::vector<std::int32_t> args)
{
    // The class name serves both as the row's name and as its class, and the result code stays 0.
    Expected e = row(Registration::Kind::Constructor, className);
    e.className = className;
    e.args = std::move(args);
    return e;
}

Expected member(const std::string& className, const std::string& name, std::int32_t result,
                std::vector<std::int32_t> args)
{
    Expected e = row(Registration::Kind::Member, name);
    e.className = className;
    e.result = result;
    e.args = std::move(args);
    return e;
}

std::vector<Expected> field(const std::string& className, const std::string& name, std::int32_t type)
{
    // Both rows bear the field's name and differ only in signature. For type 2 the getter has
    // result 2 and no arguments, the setter result 0 and one argument of type 2.
    return {member(className, name, type, {}), member(className, name, 0, {type})};
}

std::vector<Expected> table(std::initializer_list<std::vector<Expected>> parts)
{
    std::vector<Expected> rows;
    for (const std::vector<Expected>& part : parts)
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

namespace {

// Returns the first difference found, or an empty text when the row matches.
std::string rowProblem(const Registration& r, const Expected& e, const std::map<std::string, std::int32_t>& classIds)
{
    if (r.kind != e.kind || r.name != e.name)
        return "another registration";
    // Defines and classes are settled inside the switch, so the checks after it apply to callables
    // only.
    switch (r.kind) {
    case Registration::Kind::Define:
        return r.text == e.text ? std::string() : "text differs from \"" + e.text + "\"";
    case Registration::Kind::Class:
        return r.size == e.size ? std::string() : "size differs from " + std::to_string(e.size);
    default:
        break;
    }
    if (r.resultType != e.result)
        return "result type differs from " + std::to_string(e.result);
    if (r.argCount != std::int32_t(e.args.size()) || r.argTypes != e.args)
        return "argument types differ";
    // Fails both ways: a null type array for a row with parameters, and a non-null one for a row
    // without.
    if (r.argTypesNull != e.args.empty())
        return r.argTypesNull ? "no type array for its parameters" : "a type array without parameters";
    if (!r.invoker || !r.context)
        return "no invoker or no context";
    if (r.flags != 0)
        return "flags not 0";
    if (r.kind != Registration::Kind::Function) {
        // The id is looked up by class name among the rows already matched, so a member registered
        // ahead of its class finds none and fails.
        auto id = classIds.find(e.className);
        if (r.className != e.className || id == classIds.end() || id->second != r.classId)
            return "not on the class \"" + e.className + "\" registered before it";
    }
    return {};
}

} // namespace

::testing::AssertionResult matchesTable(const std::vector<Registration>& actual, const std::vector<Expected>& table)
{
    std::map<std::string, std::int32_t> classIds;
    // Runs to the longer length, so a short or long list is reported too. With 3 registrations and
    // 5 expected rows, index 3 is reported missing before actual[3] could be read.
    for (std::size_t i = 0; i < std::max(actual.size(), table.size()); ++i) {
        if (i >= actual.size())
            return ::testing::AssertionFailure() << "registration " << i << " (" << table[i].name << ") missing";
        if (i >= table.size())
            return ::testing::AssertionFailure() << "unexpected registration " << i << ": " << describe(actual[i]);
        const std::string problem = rowProblem(actual[i], table[i], classIds);
        if (!problem.empty())
            return ::testing::AssertionFailure() << "registration " << i << " (expected " << table[i].name
                                                 << "): " << problem << ": " << describe(actual[i]);
        // Recorded after the row has matched, for the constructors and members that follow.
        if (actual[i].kind == Registration::Kind::Class)
            classIds[actual[i].name] = actual[i].classId;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult returns(const kvmacro::CallResult& result, const MacroValue& expected)
{
    if (!result.ok)
        return ::testing::AssertionFailure() << "call failed: " << result.error;
    // Fails even when `expected` is a default MacroValue, so a function without a result must
    // still report a value.
    if (!result.value)
        return ::testing::AssertionFailure() << "no result reported, expected " << expected.toString();
    if (*result.value != expected)
        return ::testing::AssertionFailure() << "returned " << result.value->toString() << ", expected "
                                             << expected.toString();
    return ::testing::AssertionSuccess();
}

} // namespace cbindtest
