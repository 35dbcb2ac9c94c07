/*
 * Locates plug-in files and loads them in steps that each end in a one-line reason on failure:
 * resolve the name to a path, read the metadata, check the identifier and class name, then create
 * the root object. The metadata comes from the file without running plug-in code, so a foreign
 * library is turned away before it is loaded. A handle's values are complete only after load() has
 * returned true.
 */
#include "pluginhandle.h"

#include "korvaneiid.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

namespace kvhost {

QStringList pluginSearchPath()
{
    QStringList dirs;
    // Skipping empty parts matters: an empty QDir path means the working directory, so "a::b"
    // would otherwise search there too.
    for (const QString& dir : qEnvironmentVariable("KVHOST_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        dirs << QDir::cleanPath(QDir(dir).absolutePath());
    // applicationDirPath() needs the application object, so without one only the environment's
    // directories are returned.
    if (QCoreApplication::instance())
        dirs << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../plugins"));
    // Keeps the first of equal entries, so the environment's order wins; the cleaned absolute
    // paths make equal directories compare equal.
    dirs.removeDuplicates();
    return dirs;
}

QString findPlugin(const QString& nameOrPath)
{
    if (nameOrPath.isEmpty())
        return {};
    // A slash, or a file of this name in the working directory, makes the argument a path, and the
    // search path is then not consulted.
    if (nameOrPath.contains(QLatin1Char('/')) || QFileInfo(nameOrPath).isFile())
        return QFileInfo(nameOrPath).exists() ? QFileInfo(nameOrPath).absoluteFilePath() : QString();
    for (const QString& dir : pluginSearchPath()) {
        // Both spellings are tried in one directory before the next, so an earlier directory wins
        // even with the form that lacks "lib".
        for (const QString& file : {QStringLiteral("lib%1.so").arg(nameOrPath), nameOrPath + QStringLiteral(".so")}) {
            const QFileInfo info(QDir(dir).absoluteFilePath(file));
            if (info.isFile())
                return info.absoluteFilePath();
        }
    }
    return {};
}

QStringList allPlugins()
{
    QStringList found;
    // Names are sorted within each directory; the directories keep their search order.
    for (const QString& dir : pluginSearchPath())
        for (const QFileInfo& info : QDir(dir).entryInfoList({QStringLiteral("*.so")}, QDir::Files, QDir::Name))
            found << info.absoluteFilePath();
    return found;
}

bool parseKorvaneIid(const QString& iid, QString* name, QString* version)
{
    // The prefix is escaped so that its characters match literally. After it, "Layout/1.0" gives
    // "Layout" and "1.0", while "Layout/1." doesn't match. On a mismatch both outputs stay
    // untouched.
    static const QRegularExpression pattern(
        QStringLiteral("^%1([A-Za-z][A-Za-z0-9_]*)/([0-9]+(\\.[0-9]+)*)$")
            .arg(QRegularExpression::escape(QStringLiteral(KORVANE_IID_PREFIX))));
    const QRegularExpressionMatch match = pattern.match(iid);
    if (!match.hasMatch())
        return false;
    if (name)
        *name = match.captured(1);
    if (version)
        *version = match.captured(2);
    return true;
}

bool PluginHandle::load(const QString& nameOrPath, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    m_path = findPlugin(nameOrPath);
    if (m_path.isEmpty())
        return fail(QStringLiteral("no plug-in file \"%1\" (searched: %2)")
                        .arg(nameOrPath, pluginSearchPath().join(QLatin1Char(':'))));
    m_loader.setFileName(m_path);
    const QJsonObject data = m_loader.metaData();
    if (data.isEmpty())
        return fail(QStringLiteral("not a Qt plug-in: %1 (%2)").arg(m_path, m_loader.errorString()));
    m_iid = data.value(QLatin1String("IID")).toString();
    m_className = data.value(QLatin1String("className")).toString();
    m_metaData = data.value(QLatin1String("MetaData")).toObject();
    if (!parseKorvaneIid(m_iid, &m_interfaceName, &m_interfaceVersion))
        return fail(QStringLiteral("not a Korvane plug-in: %1 has identifier \"%2\", expected \"%3<interface>/<version>\"")
                        .arg(m_path, m_iid, QStringLiteral(KORVANE_IID_PREFIX)));
    if (m_className.isEmpty())
        return fail(QStringLiteral("plug-in %1 declares no class name").arg(m_path));
    // This loads the library and runs its code. Destroying the loader doesn't delete the root
    // object.
    m_root = m_loader.instance();
    if (!m_root)
        return fail(QStringLiteral("plug-in %1 did not create its root object: %2").arg(m_path, m_loader.errorString()));
    return true;
}

QStringList PluginHandle::keys() const
{
    QStringList keys;
    // A missing "Keys" entry, or one that is no array, yields an empty list.
    for (const QJsonValue& key : m_metaData.value(QLatin1String("Keys")).toArray())
        keys << key.toString();
    return keys;
}

void* PluginHandle::cast(const char* iid) const
{
    // Use the returned address and not root() itself: with multiple inheritance an interface can
    // lie at an offset within the object.
    return m_root ? m_root->qt_metacast(iid) : nullptr;
}

} // namespace kvhost
