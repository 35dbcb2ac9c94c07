// What the kit tells about itself: its packages and its directories. By
// default the directories are those around the stand-in's own library file.
#include "kitinternal.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace oa {

namespace oakit {

namespace {

// The build infos are owned by buildInfos, while table holds plain pointers to them in the same
// order, because packages() hands out one array of pointers. Only install() changes the three
// vectors, which keeps them in step.
struct Info {
    std::vector<Package> packages;
    std::vector<std::unique_ptr<oaBuildInfo>> buildInfos;
    std::vector<const oaBuildInfo*> table;
    Directories directories;
};

Info& info();

void install(Info& i, const std::vector<Package>& packages)
{
    // The copy comes first because the build infos below are made from the texts of i.packages,
    // not from those of the caller, whose vector may be gone soon after.
    i.packages = packages;
    i.buildInfos.clear();
    i.table.clear();
    for (const Package& p : i.packages) {
        i.buildInfos.push_back(std::make_unique<oaBuildInfo>(p.name.c_str(), p.version.c_str(), p.buildDate.c_str(), p.first,
                                                            p.second, p.third));
        // Each build info has its own heap block, so this pointer stays good when buildInfos
        // grows.
        i.table.push_back(i.buildInfos.back().get());
    }
}

Directories defaultDirectories()
{
    Dl_info self{};
    // The current directory is the fallback when the loader cannot name the file this code lives
    // in.
    QString libDir = QDir::currentPath();
    // The address of this very function makes dladdr() report the library, or program, that
    // contains it.
    if (dladdr(reinterpret_cast<void*>(&defaultDirectories), &self) && self.dli_fname)
        libDir = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath();
    // A library in /opt/kit/lib gives /opt/kit as install, /opt/kit/bin and /opt/kit/data beside
    // it, and /opt/kit/lib/plugins for the plug-ins. cleanPath() works on the text alone, so
    // symbolic links are not resolved.
    const QString install = QDir::cleanPath(libDir + QStringLiteral("/.."));
    Directories d;
    d.install = kitPath(install);
    d.bin = kitPath(install + QStringLiteral("/bin"));
    d.lib = kitPath(libDir);
    d.data = kitPath(install + QStringLiteral("/data"));
    d.plugIn = kitPath(libDir + QStringLiteral("/plugins"));
    d.plugInSearchPath = d.plugIn;
    return d;
}

void setDefaults(Info& i)
{
    const char* version = "22.62 (OpenAccess kit stand-in)";
    const char* date = "no build date";
    install(i, {{"oaBase", version, date, 0, 22, 62},
                {"oaDM", version, date, 0, 22, 62},
                {"oaTech", version, date, 0, 22, 62},
                {"oaDesign", version, date, 0, 22, 62},
                {"oaTcl", version, date, 0, 22, 62}});
    i.directories = defaultDirectories();
}

Info& info()
{
    // Built at the first call and never deleted. The lambda fills the object through its own
    // pointer, since a call of info() in here would enter this same initialization again.
    static Info* i = [] {
        auto* fresh = new Info;
        setDefaults(*fresh);
        return fresh;
    }();
    return *i;
}

// The result points into s and lives no longer than its text. For the getters below that means
// until setDirectories() or resetInfo() replaces the directories.
const char* orNull(const std::optional<std::string>& s)
{
    return s ? s->c_str() : nullptr;
}

} // namespace

void resetInfo()
{
    setDefaults(info());
}

void setPackages(const std::vector<Package>& packages)
{
    install(info(), packages);
}

Directories directories()
{
    return info().directories;
}

void setDirectories(const Directories& directories)
{
    info().directories = directories;
}

} // namespace oakit

oaBuildInfo::oaBuildInfo(const char* name, const char* version, const char* buildDate, unsigned first, unsigned second,
                         unsigned third)
    : m_name(name)
    , m_version(version)
    , m_date(buildDate)
    , m_numbers{first, second, third}
{
}

// The array is rebuilt by setPackages() and resetInfo(), so a caller must fetch it again after
// either, together with numPackages(), as the array has no end mark. Neither call is logged or can
// be armed to fail.
const oaBuildInfo* const* oaBuildInfo::packages()
{
    return oakit::info().table.data();
}

unsigned oaBuildInfo::numPackages()
{
    return unsigned(oakit::info().table.size());
}

namespace oaCommon {

const char* InstallDir::getInstallDir()
{
    // enterAnytime() lets this work before oaDesignInit(), but it still logs the call and throws
    // when a failure is armed for it. The other getters below do the same.
    oakit::Kit::instance().enterAnytime("InstallDir::getInstallDir");
    return oakit::orNull(oakit::info().directories.install);
}

const char* InstallDir::getBinDir()
{
    oakit::Kit::instance().enterAnytime("InstallDir::getBinDir");
    return oakit::orNull(oakit::info().directories.bin);
}

const char* InstallDir::getLibDir()
{
    oakit::Kit::instance().enterAnytime("InstallDir::getLibDir");
    return oakit::orNull(oakit::info().directories.lib);
}

const char* InstallDir::getDataDir()
{
    oakit::Kit::instance().enterAnytime("InstallDir::getDataDir");
    return oakit::orNull(oakit::info().directories.data);
}

const char* oaPlugInMgr::getPlugInDir()
{
    oakit::Kit::instance().enterAnytime("oaPlugInMgr::getPlugInDir");
    return oakit::orNull(oakit::info().directories.plugIn);
}

oaPlugInMgr* oaPlugInMgr::getPlugInMgr()
{
    oakit::Kit::instance().enterAnytime("oaPlugInMgr::getPlugInMgr");
    static oaPlugInMgr manager;
    // One manager serves the whole process; directories.plugInManager decides at each call whether
    // callers get to see it or receive null.
    return oakit::info().directories.plugInManager ? &manager : nullptr;
}

const char* oaPlugInMgr::getPlugInSearchPath() const
{
    oakit::Kit::instance().enterAnytime("oaPlugInMgr::getPlugInSearchPath");
    return oakit::orNull(oakit::info().directories.plugInSearchPath);
}

} // namespace oaCommon

} // namespace oa
