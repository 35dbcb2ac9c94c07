// The surface of module Tessark, class by class and member form by member
// form, against the expectation transcribed from the member tables
// (golden/surface/<class>.txt).
#include "classtable.h"
#include "goldentext.h"
#include "pythontest.h"
#include "surfaceprobe.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

class TessarkSurface : public ::testing::TestWithParam<const char*> {};

TEST_P(TessarkSurface, MatchesTheMemberTables)
{
    pytest::startPython();
    py::gil_scoped_acquire gil;
    py::module_::import("Tessark");
    const QString golden = QStringLiteral("pyhost/tests/golden/surface/%1.txt").arg(QLatin1String(GetParam()));
    EXPECT_TRUE(kvtest::matchesGolden(pyprobe::probeSurface(GetParam()), golden));
}

INSTANTIATE_TEST_SUITE_P(EveryClass, TessarkSurface, ::testing::ValuesIn(pyscript::kCreationOrder),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
