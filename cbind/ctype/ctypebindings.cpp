#include "ctypebindings.h"

#include "kvbind.h"

#include <cctype>

namespace {

// A macro's character is reduced to its low 8 bits; a negative value (EOF)
// stays as it is. The C library's tables are indexed only with what it
// accepts: EOF or an unsigned char value.
int normalised(int c)
{
    return c < 0 ? c : (c & 0xff);
}

template <int (*classify)(int)>
int inClass(int c)
{
    c = normalised(c);
    // Negative values other than EOF are in no class.
    if (c < 0)
        return 0;
    return classify(c) != 0 ? 1 : 0;
}

template <int (*map)(int)>
int mapped(int c)
{
    c = normalised(c);
    return c < 0 ? c : map(c);
}

} // namespace

void kvbind_module_body_Ctype(kvbind::module& m)
{
    m.function("isalnum", &inClass<std::isalnum>)
        .function("isalpha", &inClass<std::isalpha>)
        .function("iscntrl", &inClass<std::iscntrl>)
        .function("isdigit", &inClass<std::isdigit>)
        .function("isgraph", &inClass<std::isgraph>)
        .function("islower", &inClass<std::islower>)
        .function("isprint", &inClass<std::isprint>)
        .function("ispunct", &inClass<std::ispunct>)
        .function("isspace", &inClass<std::isspace>)
        .function("isupper", &inClass<std::isupper>)
        .function("isxdigit", &inClass<std::isxdigit>)
        .function("tolower", &mapped<std::tolower>)
        .function("toupper", &mapped<std::toupper>);
}
