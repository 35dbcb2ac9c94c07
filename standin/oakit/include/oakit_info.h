#pragma once

namespace oa {

// Stand-in for the OpenAccess kit: what it tells about itself, its packages
// and its directories.

// One package registered with the kit: three texts and three numbers, in the
// order they were registered.
class oaBuildInfo {
public:
    static const oaBuildInfo* const* packages();
    static unsigned numPackages();

    oaBuildInfo(const char* name, const char* version, const char* buildDate, unsigned first, unsigned second,
                unsigned third);
    const char* getPackageName() const { return m_name; }
    const char* getVersionText() const { return m_version; }
    const char* getBuildDateText() const { return m_date; }
    unsigned getNumber(unsigned i) const { return i < 3 ? m_numbers[i] : 0; }

private:
    const char* m_name;
    const char* m_version;
    const char* m_date;
    unsigned m_numbers[3];
};

namespace oaCommon {

// The kit's directories; each query gives a zero-terminated text or null.
class InstallDir {
public:
    static const char* getInstallDir();
    static const char* getBinDir();
    static const char* getLibDir();
    static const char* getDataDir();
};

class oaPlugInMgr {
public:
    static const char* getPlugInDir();
    // The plug-in manager, or null when the kit has none.
    static oaPlugInMgr* getPlugInMgr();
    const char* getPlugInSearchPath() const;
};

} // namespace oaCommon

} // namespace oa
