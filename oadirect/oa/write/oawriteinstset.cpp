/*
 * Sorts a design's instances into one of the fixed shapes, or None. classifySdkInst rules out
 * designs with connectivity, then settles the vector kinds, then compares masters, and hands the
 * remaining decision to a function per shape. Those functions check the exact values a shape
 * demands and run the strings through a StringBudget, which adds up estimated offsets in layout
 * order. The order of the tests matters, because later ones rely on what earlier ones have
 * excluded. No state outlives a call.
 */
#include "oawriteinstset.h"

#include <initializer_list>

namespace oa {

namespace {

// The reference name tables store a string as one byte, 2 x offset + 2: a
// string fits while its offset is at most 126.
constexpr quint64 kLastByteOffset = 126;

// Counts UTF-8 bytes, not QString characters: a lone "é" takes 2 bytes and its terminator, so 3.
quint64 stringSize(const QString& text)
{
    return quint64(text.toUtf8().size()) + 1;
}

// Serves only to measure the joined text; masters are compared through masterKey().
QString lcvText(const WriteInstRecord& i)
{
    return i.library + QLatin1Char('.') + i.cell + QLatin1Char('.') + i.view;
}

// Estimates the offsets of strings laid out after the cell name, each its
// UTF-8 length plus one, and checks the tested ones against the byte budget.
class StringBudget {
public:
    // The cell name lies at offset 0, so with "top" the first added string starts at 4.
    explicit StringBudget(const QString& cellName)
        : m_next(stringSize(cellName))
    {
    }
    // Adds a string; `tested` strings must start within the budget.
    StringBudget& add(const QString& text, bool tested = true)
    {
        // Only the start counts, so a string may begin at 126 and run past it: 2 x 126 + 2 is 254,
        // while 127 would give 256 and overflow the byte. Once cleared, m_fits stays false.
        if (tested && m_next > kLastByteOffset)
            m_fits = false;
        m_next += stringSize(text);
        return *this;
    }
    // Name (unless skipped), lib.cell.view, view, cell, library of an
    // instance; the lib.cell.view offset is tested only when asked.
    StringBudget& addInstance(const WriteInstRecord& i, bool withName, bool testLcv)
    {
        if (withName)
            add(i.name);
        // The order of the calls is the layout order. After cell name "top" and instance "I1",
        // "lib.inv.sch" starts at 7, the view at 19, the cell at 23 and the library at 27. An
        // untested string still moves those behind it.
        return add(lcvText(i), testLcv).add(i.view).add(i.cell).add(i.library);
    }
    bool fits() const { return m_fits; }

private:
    quint64 m_next;
    bool m_fits = true;
};

bool isFilled(const WriteInstRecord& i)
{
    return !i.name.isEmpty() && !i.library.isEmpty() && !i.cell.isEmpty() && !i.view.isEmpty();
}

bool isFilledScalar(const WriteInstRecord& i)
{
    return i.kind == WriteInstKind::Scalar && isFilled(i);
}

bool placedAt(const WriteInstRecord& i, qint32 x, qint32 y)
{
    return i.origin.x == x && i.origin.y == y && i.orientation == 0;
}

bool singleInstanceFits(const QString& cellName, const WriteInstRecord& i, bool withName)
{
    return StringBudget(cellName).addInstance(i, withName, false).fits();
}

// Accepts just bits 0 to 3 at (10, 20) with orientation 0; a vector with other values gets None.
SdkInstMode vectorMode(const QList<WriteInstRecord>& instances, const QString& cellName)
{
    const WriteInstRecord& i0 = instances[0];
    const bool stored = isFilled(i0) && i0.bitFrom == 0 && i0.bitTo == 3 && placedAt(i0, 10, 20);
    return stored && singleInstanceFits(cellName, i0, true) ? SdkInstMode::Vector : SdkInstMode::None;
}

SdkInstMode vectorBitMode(const QList<WriteInstRecord>& instances, const QString& cellName)
{
    const WriteInstRecord& i0 = instances[0];
    const WriteInstRecord& i1 = instances[1];
    const bool stored = !i0.name.isEmpty() && i0.name == i1.name && i0.library == i1.library && i0.cell == i1.cell
        && i0.view == i1.view && i0.bit == 2 && i1.bit == 3 && placedAt(i0, 0, 0) && placedAt(i1, 100, 0);
    // Both bits have the same name and master here, so the strings of the first cover the second.
    return stored && singleInstanceFits(cellName, i0, true) ? SdkInstMode::VectorBit : SdkInstMode::None;
}

// Expects filled scalars of one master, as the caller has checked, and so never returns None:
// other counts, or strings over the budget, give SameMasterLarge.
SdkInstMode sameMasterMode(const QList<WriteInstRecord>& instances, const QString& cellName)
{
    const qsizetype n = instances.size();
    if (n == 2 || n == 3 || n == 8) {
        StringBudget budget(cellName);
        budget.addInstance(instances[0], true, true);
        // The master's strings are laid out once, with the first instance; the others add only
        // their names.
        for (qsizetype k = 1; k < n; ++k)
            budget.add(instances[k].name);
        if (budget.fits())
            return n == 2 ? SdkInstMode::SameMaster2 : n == 3 ? SdkInstMode::SameMaster3 : SdkInstMode::SameMaster8;
    }
    return SdkInstMode::SameMasterLarge;
}

SdkInstMode multi3Mode(const QList<WriteInstRecord>& instances, const QString& cellName)
{
    const WriteInstRecord& i0 = instances[0];
    const WriteInstRecord& i1 = instances[1];
    const WriteInstRecord& i2 = instances[2];
    if (!isFilledScalar(i0) || !isFilledScalar(i1) || !isFilledScalar(i2) || masterKey(i0) != masterKey(i1)
        || masterKey(i2) == masterKey(i0))
        return SdkInstMode::None;
    StringBudget budget(cellName);
    // The second instance shares the first one's master and adds only its name, while the third
    // brings its own master strings.
    budget.addInstance(i0, true, true).add(i1.name).addInstance(i2, true, true);
    return budget.fits() ? SdkInstMode::Multi3 : SdkInstMode::None;
}

SdkInstMode singleMode(const WriteInstRecord& i0, const QString& cellName)
{
    if (i0.kind == WriteInstKind::Array)
        return isFilled(i0) && singleInstanceFits(cellName, i0, true) ? SdkInstMode::Array : SdkInstMode::None;
    if (i0.kind != WriteInstKind::Scalar || i0.library.isEmpty() || i0.cell.isEmpty() || i0.view.isEmpty())
        return SdkInstMode::None;
    // A scalar may go unnamed, and its name then takes no room in the budget; an array above must
    // have one.
    if (!i0.name.isEmpty())
        return singleInstanceFits(cellName, i0, true) ? SdkInstMode::NamedScalar : SdkInstMode::None;
    return singleInstanceFits(cellName, i0, false) ? SdkInstMode::UnnamedScalar : SdkInstMode::None;
}

} // namespace

// The separator keeps keys apart that a dot would merge: library "a.b" with cell "c" and library
// "a" with cell "b.c" both read "a.b.c".
QString masterKey(const WriteInstRecord& i)
{
    return i.library + QChar(0x1F) + i.cell + QChar(0x1F) + i.view;
}

quint64 sdkEstimateLcvLen(const WriteInstRecord& instance)
{
    return stringSize(lcvText(instance));
}

SdkInstMode classifySdkInst(
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, const QString& cellName)
{
    if (!connectivity.nets.isEmpty() || !connectivity.terms.isEmpty() || !connectivity.pins.isEmpty()
        || !connectivity.instTerms.isEmpty() || !connectivity.boundaries.isEmpty())
        return SdkInstMode::None;
    const qsizetype n = instances.size();
    if (n == 0)
        return SdkInstMode::None;
    auto allOfKind = [&](quint8 kind) {
        for (const WriteInstRecord& i : instances)
            if (i.kind != kind)
                return false;
        return true;
    };
    if (n == 1 && instances[0].kind == WriteInstKind::Vector)
        return vectorMode(instances, cellName);
    if (n == 2 && allOfKind(WriteInstKind::VectorBit))
        return vectorBitMode(instances, cellName);
    // The two accepted vector shapes have returned by now, so any vector or vector bit left rules
    // out a fixed shape.
    for (const WriteInstRecord& i : instances)
        if (i.kind == WriteInstKind::Vector || i.kind == WriteInstKind::VectorBit)
            return SdkInstMode::None;

    // Starts false for a single instance, which has to reach singleMode() below.
    bool allFilledScalars = n >= 2;
    for (const WriteInstRecord& i : instances)
        allFilledScalars = allFilledScalars && isFilledScalar(i);
    if (allFilledScalars) {
        const QString key0 = masterKey(instances[0]);
        bool oneMaster = true;
        for (const WriteInstRecord& i : instances)
            oneMaster = oneMaster && masterKey(i) == key0;
        if (oneMaster)
            return sameMasterMode(instances, cellName);
        // Masters A, A, B go on to multi3Mode(); A, B, A or A, B, B end as MultiMasterLarge.
        const bool twoThenOther
            = n == 3 && masterKey(instances[1]) == key0 && masterKey(instances[2]) != key0;
        if (!twoThenOther)
            return SdkInstMode::MultiMasterLarge;
    }
    // Three instances that are not all filled scalars arrive here as well, and multi3Mode() turns
    // them down.
    if (n == 3)
        return multi3Mode(instances, cellName);
    if (n == 1)
        return singleMode(instances[0], cellName);
    return SdkInstMode::None;
}

} // namespace oa
