#pragma once

#include "bindingsession.h"
#include "macrohost.h"

#include "MacroBindingPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cbindtest {

using kvmacro::MacroHost;
using kvmacro::MacroValue;
using kvmacro::Registration;

// A binding plug-in of this build, loaded as Korvane loads it, with its table
// registered once on a stand-in registry. Fails the test and returns null when
// that does not work.
std::unique_ptr<kvmacro::BindingSession> loadBindings(const char* plugin);

// One row of a plug-in's registration table.
struct Expected {
    Registration::Kind kind = Registration::Kind::Define;
    std::string name;
    std::string text;            // define
    std::int32_t result = 0;
    std::vector<std::int32_t> args;
    std::size_t size = 0;        // class
    std::string className;       // constructor, member
};

Expected define(const std::string& name, const std::string& text);
Expected function(const std::string& name, std::int32_t result, std::vector<std::int32_t> args);
// Several functions of one signature, in order.
std::vector<Expected> functions(const std::vector<std::string>& names, std::int32_t result,
                                const std::vector<std::int32_t>& args);
Expected classOf(const std::string& name, std::size_t size);
Expected constructor(const std::string& className, std::vector<std::int32_t> args);
Expected member(const std::string& className, const std::string& name, std::int32_t result,
                std::vector<std::int32_t> args);
// A field: its getter, then its setter.
std::vector<Expected> field(const std::string& className, const std::string& name, std::int32_t type);

// Flattens rows and groups of rows into one table.
std::vector<Expected> table(std::initializer_list<std::vector<Expected>> parts);

// The registrations match the table row by row: kind, names, texts, type
// codes, counts, a null type array exactly when there are no parameters, flag
// 0, an invoker and a context for everything callable, members and
// constructors on the class registered before them.
::testing::AssertionResult matchesTable(const std::vector<Registration>& actual, const std::vector<Expected>& table);

// The call succeeded and reported `expected`.
::testing::AssertionResult returns(const kvmacro::CallResult& result, const MacroValue& expected);

} // namespace cbindtest
