/*
 * Edits a cell's stored texts and deletes cells or views, each call being complete in itself: find
 * the library, make it writable where needed, change, save, close and release the access. Both
 * write operations go through writeText, which replaces a property by destroying the old ones and
 * creating a new one. No state is kept between calls. Library access is held by a guard object
 * during the change, and opened DM data by another, so that an exception on the way does not skip
 * their cleanup.
 */
#include "oacelldata.h"

#include "oaconvert.h"
#include "oakiterrors.h"
#include "oalibaccess.h"
#include "oaopendesign.h"

using oaKitErrors::print;

namespace {

// A library open read-only is closed and opened again from the library
// definitions; then write access is requested.
oaLib* makeWritable(oaLib* lib, const oaScalarName& name)
{
    // Closing ends the use of the old pointer, so callers must go on with the returned one. If the
    // library cannot be opened again, the exception leaves it closed.
    if (!lib->isWritable()) {
        lib->close();
        lib = oaConvert::getLib(name, oaString());
        if (!lib)
            throw 'e';
    }
    lib->getAccess(oacWriteLibAccess, 10);
    return lib;
}

// Destroys every property of that name (letter case counts).
void destroyProps(oaCellDMData* data, const QString& name)
{
    oaIter<oaProp> props(data->getProps());
    while (oaProp* prop = props.getNext()) {
        oaString propName, value;
        // Name and value are read before the property may be destroyed, because it cannot be used
        // afterwards. The loop does not stop at a match, so duplicates go too.
        prop->getName(propName);
        prop->getValue(value);
        const QString text = oaConvert::toString(propName);
        if (oaConvert::debug)
            print(QStringLiteral("cell DM prop (%1): %2\ncell DM proname (%3)\n")
                      .arg(text, oaConvert::toString(value), oaConvert::toString(prop->getType().getName())));
        if (text == name)
            prop->destroy();
    }
}

} // namespace

void oaCellData::removeView(const QString& lib, const QString& cell, const QString& view)
{
    const oaScalarName libName = oaConvert::toOaScalarName(lib);
    oaLib* library = oaLib::find(libName);
    // An unknown library is an error here, but a missing cell or view is passed over quietly.
    if (!library)
        throw 'e';
    library = makeWritable(library, libName);
    oaLibAccess access(library);
    if (oaCellView* cellView = oaCellView::find(library, oaConvert::toOaScalarName(cell), oaConvert::toOaScalarName(view)))
        cellView->destroy();
    access.release();
}

void oaCellData::removeCell(const QString& lib, const QString& cell)
{
    const oaScalarName libName = oaConvert::toOaScalarName(lib);
    oaLib* library = oaLib::find(libName);
    // Unlike in removeView, an unknown library counts as nothing to remove and the call simply
    // returns.
    if (!library)
        return;
    library = makeWritable(library, libName);
    oaLibAccess access(library);
    if (oaCell* found = oaCell::find(library, oaConvert::toOaScalarName(cell)))
        found->destroy();
    access.release();
}

void oaCellData::removeLayoutData(const QString& lib, const QString& cell)
{
    const oaScalarName libName = oaConvert::toOaScalarName(lib);
    const oaScalarName cellName = oaConvert::toOaScalarName(cell);
    oaLib* library = oaConvert::getLib(libName, oaString());
    if (!library)
        throw 'e';
    oaLibAccess access(library);
    // A cell without DM data has nothing to remove, so nothing is opened or saved for it.
    if (oaCellDMData::exists(libName, cellName)) {
        oaOpened<oaCellDMData> data(oaCellDMData::open(libName, cellName, 'a'));
        destroyProps(data.get(), QStringLiteral("KorvaneData"));
        data->save();
        data.closeNow();
    }
    access.release();
}

void oaCellData::writeLayoutData(const QString& lib, const QString& cell, const QString& text)
{
    // The false makes an empty text mean removal: the old property goes and no new one is created.
    writeText(lib, cell, text, "KorvaneData", "Korvane", false);
}

void oaCellData::writeCdfData(const QString& lib, const QString& cell, const QString& text)
{
    // With true, an empty text is still stored, as a property with no bytes.
    writeText(lib, cell, text, "cdfData", "ILList", true);
}

void oaCellData::writeText(const QString& lib, const QString& cell, const QString& text, const char* name,
                           const char* appType, bool writeEmpty)
{
    const oaScalarName libName = oaConvert::toOaScalarName(lib);
    const oaScalarName cellName = oaConvert::toOaScalarName(cell);
    oaLib* library = oaConvert::getLib(libName, oaString());
    if (!library)
        throw 'e';
    if (!library->isWritable())
        library = makeWritable(library, libName);
    oaLibAccess access(library);
    oaOpened<oaCellDMData> data(oaCellDMData::open(libName, cellName, 'a'));
    // Destroying first keeps the name unique; creating alone would leave the old text beside the
    // new one.
    destroyProps(data.get(), QLatin1String(name));
    if (writeEmpty || !text.isEmpty()) {
        // Kept in a named variable so that the bytes still exist while the property is created
        // from their address. Latin-1 gives one byte for each QChar.
        const QByteArray bytes = text.toLatin1();
        oaAppProp::create(data.get(), name, appType,
                          oaByteArray(reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size())));
    }
    // Saving has to come before closing, since the change so far exists only in the opened data.
    data->save();
    data.closeNow();
    if (oaConvert::debug)
        print(QStringLiteral("write %1 (%2/%3) %4\n").arg(QString::number(text.size()), lib, cell, text));
    access.release();
}
