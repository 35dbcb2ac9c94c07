/*
 * Keeps a name and a value in two unions, each with a kind that tells which member is valid and
 * whether a heap text must be freed. The constructors start from the empty item and then fill it,
 * the setters keep union and kind in step, and the getters convert by kind.
 */
#include "propertyitem2.h"

#include <QRegularExpression>

propertyItem2::propertyItem2()
{
    name.i = 0;
    value.i = 0;
}

propertyItem2::propertyItem2(int n)
    : propertyItem2()
{
    name.i = n;
    nameKind = 1;
}

propertyItem2::propertyItem2(int n, const QString& v)
    : propertyItem2(n)
{
    value.s = new QString(v);
    valueKind = 2;
}

propertyItem2::propertyItem2(int n, int v)
    : propertyItem2(n)
{
    value.i = v;
    valueKind = 1;
}

propertyItem2::propertyItem2(const QString& n, const QString& v)
    : propertyItem2(n)
{
    value.s = new QString(v);
    valueKind = 2;
}

propertyItem2::propertyItem2(const QString& n)
    : propertyItem2()
{
    name.s = new QString(n);
    nameKind = 2;
}

propertyItem2::propertyItem2(const propertyItem2& other)
    : propertyItem2()
{
    copyFrom(other);
}

propertyItem2& propertyItem2::operator=(const propertyItem2& other)
{
    // Self-assignment would free the very texts that are about to be copied.
    if (this != &other) {
        releaseName();
        releaseValue();
        copyFrom(other);
    }
    return *this;
}

propertyItem2::~propertyItem2()
{
    releaseName();
    releaseValue();
}

// Overwrites without freeing, so the item must hold no text on entry: the copy constructor starts
// empty and assignment releases first.
void propertyItem2::copyFrom(const propertyItem2& other)
{
    nameKind = other.nameKind;
    valueKind = other.valueKind;
    name = other.name;
    value = other.value;
    if (nameKind == 2)
        name.s = new QString(*other.name.s);
    if (valueKind == 2)
        value.s = new QString(*other.value.s);
}

void propertyItem2::releaseName()
{
    if (nameKind == 2)
        delete name.s;
    nameKind = 0;
    name.i = 0;
}

void propertyItem2::releaseValue()
{
    if (valueKind == 2)
        delete value.s;
    valueKind = 0;
    value.i = 0;
}

void propertyItem2::setValue(const QString& v)
{
    if (valueKind == 2) {
        *value.s = v;
        return;
    }
    value.s = new QString(v);
    valueKind = 2;
}

void propertyItem2::setValue(int v)
{
    // The release comes first, since writing the number would overwrite the pointer to a held
    // text.
    releaseValue();
    value.i = v;
    valueKind = 1;
}

void propertyItem2::setValue(float v)
{
    releaseValue();
    value.f = v;
    valueKind = 3;
}

void propertyItem2::setName(const QString& n)
{
    if (nameKind == 2) {
        *name.s = n;
        return;
    }
    name.s = new QString(n);
    nameKind = 2;
}

int propertyItem2::getNum() const
{
    if (nameKind == 1)
        return name.i;
    if (nameKind != 2)
        return 0;
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    bool ok = false;
    // Drops all but the digits: "M12a3" gives 123 and "-5" gives 5. No digits, or a number beyond
    // int, gives 0.
    const int number = QString(*name.s).remove(nonDigit).toInt(&ok, 10);
    return ok ? number : 0;
}

QString propertyItem2::getString() const
{
    if (nameKind == 2)
        return *name.s;
    if (nameKind == 1)
        return QString::number(name.i);
    return QString();
}

QString propertyItem2::getValueString() const
{
    switch (valueKind) {
    case 1: return QString::number(value.i);
    case 2: return *value.s;
    case 3: return QString::number(double(value.f), 'g', 6);
    }
    // An absent value reads as one space, not as an empty text.
    return QStringLiteral(" ");
}

int propertyItem2::getValueInt() const
{
    // A stored -1 looks the same as no int; hasIntValue tells them apart.
    return valueKind == 1 ? value.i : -1;
}
