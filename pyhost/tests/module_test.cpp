// Module Tessark: its 55 classes in their order, created once.
#include "pythontest.h"

#include "classtable.h"
#include "surface.h"

#include <pybind11/stl.h>

using pytest::ScriptTest;
namespace py = pybind11;

namespace {
class TessarkModule : public ScriptTest {};
}

TEST_F(TessarkModule, HoldsExactlyTheFiftyFiveClassesInCreationOrder)
{
    // vars(T) is the module's own dict, which keeps insertion order, so comparing the lists checks
    // the order of creation as well as the names. The filter leaves out entries such as __name__.
    const auto names = eval(QStringLiteral("[n for n in vars(T) if not n.startswith('_')]")).cast<std::vector<std::string>>();
    EXPECT_EQ(names, std::vector<std::string>(std::begin(pyscript::kCreationOrder), std::end(pyscript::kCreationOrder)));
    EXPECT_TRUE(eval(QStringLiteral("all(isinstance(getattr(T, n), type) for n in dir(T) if not n.startswith('_'))")).cast<bool>());
}

TEST_F(TessarkModule, ImportingAgainRegistersNothingAgain)
{
    // SetUp has already imported Tessark, so this count is the one after the first registration.
    // Forms appended by a second import would make the later size larger.
    const size_t forms = pyscript::surface().size();
    ASSERT_EQ(exec(QStringLiteral("import Tessark\nimport Tessark as again\nfrom Tessark import point\n"
                                  "assert again is T and point is T.point")),
              QString());
    EXPECT_EQ(pyscript::surface().size(), forms);
}

TEST_F(TessarkModule, EveryHandleClassStartsWithBoolAndOnlyCreatableClassesHaveConstructors)
{
    for (const pyscript::HandleClassInfo& info : pyscript::kHandleClasses) {
        SCOPED_TRACE(info.name);
        const auto first = std::find_if(pyscript::surface().begin(), pyscript::surface().end(),
                                        [&info](const pyscript::MemberForm& form) { return form.className == info.name; });
        ASSERT_NE(first, pyscript::surface().end());
        EXPECT_EQ(first->kind, pyscript::FormKind::Bool);
        // The constructor is called without arguments. Only TypeError is caught and its text kept;
        // another exception escapes, exec returns its name and the assertion below fails.
        const QString construct = QStringLiteral("try:\n    T.%1()\n    outcome = 'made'\nexcept TypeError as e:\n    outcome = str(e)\n")
                                      .arg(QLatin1String(info.name));
        ASSERT_EQ(exec(construct), QString());
        const std::string outcome = eval(QStringLiteral("outcome")).cast<std::string>();
        // A class counts as creatable when its surface has a Create form. Otherwise the call has
        // to fail with the exact "No constructor defined!" text.
        const bool bound = std::any_of(pyscript::surface().begin(), pyscript::surface().end(), [&info](const pyscript::MemberForm& f) {
            return f.className == info.name && f.kind == pyscript::FormKind::Create;
        });
        if (bound)
            EXPECT_EQ(outcome, "made");
        else
            EXPECT_EQ(outcome, std::string("Tessark.") + info.name + ": No constructor defined!");
        // Clearing the namespace removes T along with outcome, so T has to be put back before the
        // next class is tried.
        dropAll();
        ns["T"] = py::module_::import("Tessark");
    }
}
