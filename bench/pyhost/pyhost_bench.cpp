// Costs of the scripting core, each beside a baseline measured in the same run:
// - a bound member call through the script-API table (stringList.size and
//   stringList.append) beside a plain pybind11 method of the same signature;
// - running an empty script file after start-up beside exec of empty code.
#include "binding.h"
#include "interpreter.h"
#include "module.h"
#include "scriptapi.h"
#include "scriptrun.h"

#include <pybind11/eval.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>

namespace py = pybind11;

namespace {

int g_sink = 0;
void* create() { return &g_sink; }
void destroy(void*) {}
int size(void*) { return g_sink; }
void append(void*, QString text) { g_sink += int(text.size()); }

struct Plain {
    void* ptr = &g_sink;
};

// Rounds of the measured code and of its baseline alternate, so that both
// see the same machine load; the best round of each counts, in nanoseconds
// per repetition.
void compare(const char* what, const char* baselineName, int repetitions, const std::function<void()>& measured,
             const std::function<void()>& baseline)
{
    double best[2] = {1e300, 1e300};
    for (int round = 0; round < 9; ++round) {
        for (int which = 0; which < 2; ++which) {
            const auto start = std::chrono::steady_clock::now();
            (which == 0 ? measured : baseline)();
            const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
            best[which] = std::min(best[which], elapsed.count() / repetitions);
        }
    }
    std::printf("%-40s %9.1f ns   %-28s %9.1f ns   ratio %.2f\n", what, best[0], baselineName, best[1], best[0] / best[1]);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string reason;
    if (!pyscript::registerBuiltinModule(&reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    pyscript::ensureInterpreter(app.applicationDirPath());

    std::array<const void*, pyscript::kApiSlotCount> table{};
    table[1594] = reinterpret_cast<const void*>(&create);
    table[1595] = reinterpret_cast<const void*>(&destroy);
    table[1596] = reinterpret_cast<const void*>(&append);
    table[1606] = reinterpret_cast<const void*>(&size);
    pyscript::setApi(table.data());

    QTemporaryDir dir;
    const QString emptyScript = dir.filePath(QStringLiteral("empty.py"));
    QFile(emptyScript).open(QIODevice::WriteOnly);

    {
        py::gil_scoped_acquire gil;
        static PyModuleDef definition;
        py::module_ plainModule = py::module_::create_extension_module("plain", nullptr, &definition);
        py::class_<Plain>(plainModule, "plain")
            .def(py::init<>())
            .def("size", [](Plain& p) { return size(p.ptr); })
            .def("append", [](Plain& p, const QString& text) { append(p.ptr, text); });

        py::dict ns;
        ns["T"] = py::module_::import("Tessark");
        ns["plain"] = plainModule;
        py::exec("bound = T.stringList(); baseline = plain.plain()", ns);
        constexpr int calls = 200000;
        ns["n"] = calls;
        auto loop = [&ns](const char* code) { return [&ns, code] { py::exec(code, ns); }; };
        compare("stringList.size() through the table", "plain pybind11 size()", calls,
                loop("for _ in range(n): bound.size()"), loop("for _ in range(n): baseline.size()"));
        compare("stringList.append('x') through the table", "plain pybind11 append('x')", calls,
                loop("for _ in range(n): bound.append('x')"), loop("for _ in range(n): baseline.append('x')"));
        ns.clear();
    }

    constexpr int runs = 2000;
    compare("run of an empty script", "exec of empty code", runs,
            [&emptyScript] {
                for (int i = 0; i < runs; ++i)
                    pyscript::runScript(QString(), emptyScript, nullptr, nullptr, nullptr);
            },
            [] {
                for (int i = 0; i < runs; ++i) {
                    py::gil_scoped_acquire gil;
                    py::exec("");
                }
            });
    pyscript::setApi(nullptr);
    return 0;
}
