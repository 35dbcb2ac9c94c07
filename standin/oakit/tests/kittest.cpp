/*
 * Resets the kit before and after each test, and converts between C strings, kit strings and
 * scalar names in native form.
 */
#include "kittest.h"

KitTest::KitTest()
{
    oakit::reset();
    oaDesignInit(6, 684);
}

KitTest::~KitTest()
{
    oakit::reset();
}

oaScalarName name(const char* text)
{
    return oaScalarName(oaNativeNS(), text);
}

std::string text(const oaString& s)
{
    return std::string(static_cast<const char*>(s), s.getLength());
}

std::string text(const oaScalarName& n)
{
    oaString s;
    n.get(oaNativeNS(), s);
    return text(s);
}
