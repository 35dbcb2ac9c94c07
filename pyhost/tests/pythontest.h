#pragma once

// In-process tests of the scripting core: one interpreter per test process
// (started on first use, with module Tessark), a recording script-API table
// per test, and helpers that run Python text in a fresh namespace.

#include "qtprinters.h"
#include "recordingtable.h"

#include <pybind11/eval.h>
#include <pybind11/pybind11.h>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace pytest {

namespace py = pybind11;

// Starts the interpreter of this process once; Tessark is importable.
void startPython();

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs statements in this test's namespace (Tessark imported as T); returns
    // "" or the name of the Python exception they raised.
    QString exec(const QString& code);
    // Evaluates an expression in this test's namespace.
    py::object eval(const QString& expression);
    // The calls recorded since the last clearCalls(), one text each.
    QStringList calls() const;
    void clearCalls() { table->clearCalls(); }
    // Drops every name of the namespace and collects, so owned objects are freed.
    void dropAll();
    // A fresh table and namespace, after checking that the old table saw no
    // wrong frees (objects of the fresh table are numbered from 1 again).
    void renew();

    // One statement and the single call Korvane receives, or "" for a
    // TypeError with no call at all.
    struct ReachCase {
        const char* statement;
        const char* reachesKorvane;
    };
    void checkReaches(const std::vector<ReachCase>& cases);

    std::unique_ptr<pyapi::RecordingTable> table;
    std::unique_ptr<py::gil_scoped_acquire> gil;
    py::object ns; // a dict once the test runs
};

// Korvane's objects a script would have been handed, each recognisable by its label.
struct Handed {
    int classIndex;
    const char* className;
    const char* name; // Python name and label
};

// One row of a call table.
struct CallCase {
    const char* name;
    const char* statement; // run on the objects of the fixture
    QStringList calls;     // what Korvane receives; empty when nothing
    const char* error;     // the Python exception, or ""
};

// Script tests over objects Korvane handed out: each row of a call table runs
// in a fresh world of those objects and of what the script made first.
class HandedObjectsTest : public ScriptTest {
protected:
    HandedObjectsTest(std::vector<Handed> handed, QString made) : handed(std::move(handed)), made(std::move(made)) {}

    // A fresh table and namespace with the handed and made objects; no calls recorded.
    void world();
    void check(const std::vector<CallCase>& cases);

private:
    std::vector<Handed> handed;
    QString made;
};

} // namespace pytest
