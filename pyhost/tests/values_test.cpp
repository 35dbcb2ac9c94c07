// Value classes (QPoint, point, QRect, rect, QColor, pointerInt,
// pointerDouble) and the text converters.
#include "pythontest.h"

#include "qtcasters.h"
#include "untypedpointer.h"

using pytest::ScriptTest;
namespace py = pybind11;

namespace {

// Both sides are compared as exact text, so the type of a number counts too: 2.0 and 2 are
// different results. After "!" comes the exception's own class name, so a subclass of the expected
// exception would not match.
struct ExprCase {
    const char* expression;
    const char* expected; // repr() of the result, or "!" + the exception's name
};

class ValueClasses : public ScriptTest {
protected:
    // An ASSERT that fails in here leaves only this helper, and the calling test goes on with its
    // next statement. A wrong value only records a failure, and the remaining cases still run.
    void check(const std::vector<ExprCase>& cases)
    {
        for (const ExprCase& c : cases) {
            SCOPED_TRACE(c.expression);
            // The Python try turns an expected exception into an ordinary value of `result`, so
            // exec reports an error only when the snippet itself breaks. A case with a syntax
            // error fails here, because the snippet does not compile and its except clause never
            // runs.
            ASSERT_EQ(exec(QStringLiteral("try:\n    result = repr(%1)\nexcept Exception as e:\n    result = '!' + type(e).__name__\n")
                               .arg(QString::fromUtf8(c.expression))),
                      QString());
            EXPECT_EQ(eval(QStringLiteral("result")).cast<std::string>(), c.expected);
        }
    }
};

} // namespace

TEST_F(ValueClasses, PointsAndRectangles)
{
    // The lambdas build a tuple, which Python evaluates left to right, so set() has run before the
    // getters, and the index or slice drops its result. The four-number set() takes left, bottom,
    // right, top: set(0, 10, 5, 2) gives width 5 - 0 = 5 and height 10 - 2 = 8, without the extra
    // 1 that QRect adds. The widest rect yields 4294967295, which does not fit 32 signed bits.
    // Addition wraps past 2147483647, while a constructor argument of 2**31 is refused.
    check({
        {"T.point(3, -4)", "(3,-4)"},
        {"T.point(1, 2) + T.QPoint(3, 4)", "(4,6)"},
        {"type(T.point(1, 2) - T.point(3, 4)).__name__", "'point'"},
        {"T.point(2147483647, 0) + T.QPoint(1, 0)", "(-2147483648,0)"},
        {"T.point(1, 2) == T.point(1, 2)", "True"},
        {"T.point(1, 2) != T.QPoint(1, 3)", "True"},
        {"T.point(1, 2) == T.QPoint(1, 2)", "True"},
        {"T.QPoint(1, 2) == T.QPoint(1, 2)", "False"},
        {"T.point(1, 2) == (1, 2)", "!TypeError"},
        {"hash(T.point(1, 2))", "!TypeError"},
        {"T.QPoint(2**31, 0)", "!TypeError"},
        {"T.point(T.QPoint(5, 6))", "(5,6)"},
        {"(lambda p: (p.set(7, 8), p)[1])(T.point())", "(7,8)"},
        {"(T.QPoint().x(), T.QPoint(4, 5).y())", "(0, 5)"},
        {"issubclass(T.point, T.QPoint) and issubclass(T.rect, T.QRect)", "True"},
        {"(lambda r: (r.left(), r.top(), r.right(), r.bottom()))(T.rect())", "(0, 0, 0, 0)"},
        {"(lambda r: (r.left(), r.top(), r.right(), r.bottom()))(T.QRect())", "(0, 0, -1, -1)"},
        {"(lambda r: (r.right(), r.bottom()))(T.rect(T.QRect()))", "(-1, -1)"},
        {"(lambda r: (r.set(0, 10, 5, 2), r.left(), r.bottom(), r.right(), r.top(), r.width(), r.height(), r.area())[1:])(T.rect())",
         "(0, 10, 5, 2, 5, 8, 40.0)"},
        {"(lambda r: (r.set(T.point(1, 2), T.QPoint(3, 4)), r.left(), r.bottom(), r.right(), r.top())[1:])(T.rect())",
         "(1, 2, 3, 4)"},
        {"(lambda r: (r.set(-2147483648, 0, 2147483647, 0), r.width())[1])(T.rect())", "4294967295"},
        {"T.rect() == T.rect()", "True"},
        {"T.rect() != T.QRect()", "True"},
        {"T.rect() == 0", "!TypeError"},
    });
}

TEST_F(ValueClasses, ColoursAndNumberBoxes)
{
    // A component of 300 makes the whole colour invalid, so red() reads 0 and not a clamped 255.
    // The integer box refuses 1.5 instead of truncating it, while the double box widens 2 to 2.0.
    // Two boxes holding the same value still compare unequal.
    check({
        {"(lambda c: (c.red(), c.green(), c.blue()))(T.QColor(1, 2, 3))", "(1, 2, 3)"},
        {"(T.QColor(300, 0, 0).red(), T.QColor().red())", "(0, 0)"},
        {"T.pointerInt().value()", "0"},
        {"(lambda b: (b.assign(7), b.value(), b.cast())[1:])(T.pointerInt())", "(7, 7)"},
        {"(lambda b: (b.assign(2), b.value())[1])(T.pointerDouble())", "2.0"},
        {"T.pointerInt.frompointer(5).value()", "5"},
        {"T.pointerInt().assign(1.5)", "!TypeError"},
        {"T.pointerInt() == T.pointerInt()", "False"},
    });
}

// An untyped pointer that Korvane writes through: each accepted object gives
// the storage of its value, so what Korvane writes is what the script reads.
TEST_F(ValueClasses, UntypedPointersReachTheValueKorvaneWritesInto)
{
    // `write` casts the bare address itself, so its type must be the one the object really stores;
    // nothing checks a mismatch.
    struct WriteCase {
        const char* object;
        void (*write)(void* where);
        const char* readBack; // an expression read after the write
        const char* expected; // its repr()
    };
    const WriteCase cases[] = {
        {"T.pointerInt()", [](void* p) { *static_cast<int*>(p) = 42; }, "o.value()", "42"},
        {"T.pointerDouble()", [](void* p) { *static_cast<double*>(p) = 2.5; }, "o.value()", "2.5"},
        {"T.QPoint(1, 2)", [](void* p) { *static_cast<QPoint*>(p) = QPoint(7, -8); }, "(o.x(), o.y())", "(7, -8)"},
        {"T.point(1, 2)", [](void* p) { *static_cast<QPoint*>(p) = QPoint(7, -8); }, "(o.x(), o.y())", "(7, -8)"},
        {"T.QRect()", [](void* p) { *static_cast<QRect*>(p) = QRect(QPoint(1, 2), QPoint(3, 4)); }, "(o.left(), o.bottom())", "(1, 4)"},
        {"T.rect()", [](void* p) { *static_cast<QRect*>(p) = QRect(QPoint(1, 2), QPoint(3, 4)); }, "(o.left(), o.bottom())", "(1, 4)"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.object);
        // The name `o` keeps the object alive while its address is in use, and lets the read
        // afterwards reach the same object. A temporary could be freed before the write.
        ASSERT_EQ(exec(QStringLiteral("o = %1").arg(QLatin1String(c.object))), QString());
        void* where = eval(QStringLiteral("o")).cast<pyscript::UntypedPointer>().ptr;
        // Fatal, since the write that follows would go through the null pointer.
        ASSERT_NE(where, nullptr);
        c.write(where);
        EXPECT_EQ(eval(QStringLiteral("repr(%1)").arg(QLatin1String(c.readBack))).cast<std::string>(), c.expected);
    }

    int number = 0;
    EXPECT_EQ(py::cast<pyscript::UntypedPointer>(py::capsule(&number)).ptr, &number);
    // None is accepted and becomes a null pointer, unlike the objects below, whose conversion
    // throws.
    EXPECT_EQ(py::cast<pyscript::UntypedPointer>(py::none()).ptr, nullptr);

    // A handle object's address is the plug-in's own record; plain values have no storage.
    for (const char* refused : {"T.stringList()", "5", "'text'", "T.QColor(1, 2, 3)"}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(eval(QString::fromLatin1(refused)).cast<pyscript::UntypedPointer>(), py::cast_error);
    }
}

TEST_F(ValueClasses, PointDistancesCallHeaderSlotsWithThePointsByValue)
{
    // The value -3 cannot be a real distance, and 10.5 is not the length of (3,4), which is 5, so
    // both results must come from the table's slots.
    table->setResult(14, -3);
    EXPECT_EQ(eval(QStringLiteral("T.point(3, 4).length()")).cast<double>(), 10.5);
    EXPECT_EQ(eval(QStringLiteral("T.point(3, 4).manhattanDistanceTo(T.QPoint(1, 1))")).cast<int>(), -3);
    ASSERT_EQ(exec(QStringLiteral("p = T.point(1, 2); p.distanceTo(p); p.distanceToLine(T.QPoint(), T.point(5, 6)); "
                                  "p.distanceToLineAbs(p, p)")),
              QString());
    // The refused call must not reach a slot: the list below holds five entries for the five calls
    // that succeeded.
    EXPECT_EQ(exec(QStringLiteral("p.distanceTo(None)")), QStringLiteral("TypeError"));
    // The point the method is called on arrives as the first argument, ahead of those the script
    // passes.
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("slot 10 (QPoint (3,4))"), QStringLiteral("slot 14 (QPoint (3,4), QPoint (1,1))"),
                                    QStringLiteral("slot 11 (QPoint (1,2), QPoint (1,2))"),
                                    QStringLiteral("slot 12 (QPoint (1,2), QPoint (0,0), QPoint (5,6))"),
                                    QStringLiteral("slot 13 (QPoint (1,2), QPoint (1,2), QPoint (1,2))")}));
}

TEST_F(ValueClasses, TextConvertersKeepEveryCharacterAndRefuseWhatIsNotText)
{
    ns["echo"] = py::cpp_function([](const QString& text) { return text; });
    ns["echoList"] = py::cpp_function([](const QStringList& list) { return list; });
    // An invalid byte in bytes input becomes U+FFFD, spelled as its three UTF-8 bytes in the
    // expected text, whereas a lone surrogate in a str is refused. That literal is split before
    // the "b" because C++ would otherwise read it as another hex digit. Only lists and tuples pass
    // as string lists, and one element that is not text refuses the whole list.
    check({
        {"echo('a\\x00b\\U0001F600\\u00e9')", "'a\\x00b😀é'"},
        {"echo(b'abc')", "'abc'"},
        {"echo(b'a\\xffb')", "'a\xef\xbf\xbd" "b'"},
        {"echo('\\ud800')", "!TypeError"},
        {"echo(None)", "!TypeError"},
        {"echo(5)", "!TypeError"},
        {"echo('')", "''"},
        {"echoList(('a', b'b'))", "['a', 'b']"},
        {"echoList([])", "[]"},
        {"echoList(())", "[]"},
        {"echoList('abc')", "!TypeError"},
        {"echoList(b'abc')", "!TypeError"},
        {"echoList({'a'})", "!TypeError"},
        {"echoList({'a': 1})", "!TypeError"},
        {"echoList(x for x in 'ab')", "!TypeError"},
        {"echoList(['a', 1])", "!TypeError"},
        {"echoList(None)", "!TypeError"},
    });
    ns["nullText"] = py::cpp_function([] { return QString(); });
    // The null string must arrive as an empty str: None would make this cast throw.
    EXPECT_EQ(eval(QStringLiteral("nullText()")).cast<std::string>(), "");
}
