// Kit start-up, once per process, and the top library-definition list; the
// information text.
#include "oaconvert.h"
#include "oakiterrors.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

using oaKitErrors::print;
using oaKitErrors::printLine;

namespace {

// The interface revision pair the plug-in is built against.
constexpr unsigned apiMajor = 6;
constexpr unsigned apiMinor = 684;

QString fullPath(const oaLibDefList* list)
{
    oaString path;
    list->getFullPath(path);
    return oaConvert::toString(path);
}

} // namespace

// A failure before the definitions are open leaves the start-up undone, so
// that the next caller starts again; a failure after it does not.
void oaConvert::init()
{
    if (initDone)
        return;
    if (debug)
        std::printf("init oa! (release %u . %u)\n", apiMajor, apiMinor);
    // This must come before any other call into the kit; the library definitions are opened only
    // after it.
    oaDesignInit(apiMajor, apiMinor);
    if (debug)
        print(QStringLiteral("open libs"));
    oaLibDefList::openLibs();
    if (debug)
        print(QStringLiteral(", get top list"));
    // The flag is set before lib.defs is created, so a failure there cannot lead to oaDesignInit
    // being run a second time.
    initDone = true;
    if (!oaLibDefList::getTopList()) {
        if (debug)
            print(QStringLiteral(", create 'lib.defs'"));
        createLibDefs();
    }
    if (debug)
        printLine(QStringLiteral("."));
}

void oaConvert::createLibDefs()
{
    // An existing top list ends the work here, so callers such as getLibraries and checkLib can
    // call this each time without checking first.
    if (const oaLibDefList* top = oaLibDefList::getTopList()) {
        if (debug)
            print(QStringLiteral("use lib.defs: %1\n").arg(fullPath(top)));
        return;
    }
    // An unset and an empty HOME read alike, and both fall back to the home directory Qt reports.
    // With HOME at "/home/u" the file is "/home/u/lib.defs".
    const QString home = qEnvironmentVariable("HOME");
    if (debug)
        print(QStringLiteral("create lib.defs at %1\n").arg(home));
    const QString path = QDir(home.isEmpty() ? QDir::homePath() : home).filePath(QStringLiteral("lib.defs"));
    if (home.isEmpty() && debug)
        print(QStringLiteral("environment HOME not set using %1\n").arg(path));
    // The file holds the kit's empty list, nothing of the plug-in's own.
    if (!QFileInfo::exists(path)) {
        // Mode 'w' starts an empty list, so it is used only when no file is there; an existing
        // lib.defs is never overwritten by this step.
        if (oaLibDefList* list = oaLibDefList::get(toOaPath(path), 'w'))
            list->save();
    }
    // The kit first looks for the definitions by its own rules. Only if that gives no top list is
    // the file named explicitly, and since even that may fail, callers test the top list again.
    oaLibDefList::openLibs();
    if (!oaLibDefList::getTopList()) {
        oaLibDefList::openLibs(toOaPath(path));
        if (debug)
            print(QStringLiteral("open lib.defs at %1\n").arg(path));
    }
}

QString oaConvert::infoText()
{
    init();
    if (debug)
        printLine(QStringLiteral("read oa info..."));
    QString text = QStringLiteral("OpenAccess Version:\r\n");
    const oaBuildInfo* const* packages = oaBuildInfo::packages();
    for (unsigned i = 0; i < oaBuildInfo::numPackages(); ++i) {
        const oaBuildInfo* package = packages[i];
        const QString version = QString::fromUtf8(package->getVersionText());
        // All texts go into a single arg call, so a percent sign inside a version or date text
        // cannot be mistaken for a placeholder.
        text += QStringLiteral("%1 %2.%3.%4 \r\n\t(%5, %6)\r\n")
                    .arg(QString::fromUtf8(package->getPackageName()), QString::number(package->getNumber(1)),
                         QString::number(package->getNumber(2)), QString::number(package->getNumber(0)), version,
                         QString::fromUtf8(package->getBuildDateText()));
        if (debug)
            printLine(version);
    }
    text += QStringLiteral("\r\n");

    auto line = [&](const char* label, const char* dir) {
        // A directory the kit does not give is left out together with its label.
        if (dir)
            text += QLatin1String(label) + QString::fromUtf8(dir) + QStringLiteral("\r\n");
    };
    // Two lines may fail without spoiling the rest of the text.
    auto tolerant = [&](auto&& addLine) {
        try {
            addLine();
        } catch (...) {
        }
    };
    line("Install Dir:\t", oaCommon::InstallDir::getInstallDir());
    // The directory is asked for inside the lambda, so an exception from the request itself is
    // caught as well.
    tolerant([&] { line("Binary Dir:\t", oaCommon::InstallDir::getBinDir()); });
    line("Library Dir:\t", oaCommon::InstallDir::getLibDir());
    line("Data Dir:  \t", oaCommon::InstallDir::getDataDir());
    line("PlugIn Dir:\t", oaCommon::oaPlugInMgr::getPlugInDir());
    if (const oaCommon::oaPlugInMgr* manager = oaCommon::oaPlugInMgr::getPlugInMgr())
        line("PlugInPath:\t", manager->getPlugInSearchPath());
    tolerant([&] {
        const oaLibDefList* top = oaLibDefList::getTopList();
        // The whole line is built before it is appended, so a failure while reading the path adds
        // nothing to the text.
        text += top ? QStringLiteral("lib.defs file:\t") + fullPath(top) + QStringLiteral("\r\n")
                    : QStringLiteral("lib.defs file not found\r\n");
    });
    return text;
}

QString oaConvert::libDefsFilename()
{
    // The start-up stands outside the try block, so its failure reaches the caller, while a
    // failure to read the list gives empty text, just as a missing list does.
    init();
    if (debug)
        printLine(QStringLiteral("read lib.defs filename"));
    try {
        if (const oaLibDefList* top = oaLibDefList::getTopList())
            return fullPath(top);
    } catch (...) {
    }
    return {};
}
