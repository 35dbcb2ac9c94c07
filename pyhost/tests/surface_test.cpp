// The surface of module Tessark, member form by member form, against the
// expectation transcribed from the member tables (golden/surface.txt).
#include "goldentext.h"
#include "pythontest.h"
#include "surfaceprobe.h"

#include <pybind11/pybind11.h>

namespace py = pybind11;

TEST(TessarkSurface, MatchesTheMemberTables)
{
    pytest::startPython();
    py::gil_scoped_acquire gil;
    py::module_::import("Tessark");
    EXPECT_TRUE(kvtest::matchesGolden(pyprobe::probeSurface(), QStringLiteral("pyhost/tests/golden/surface.txt")));
}
