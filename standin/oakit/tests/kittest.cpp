#include "kittest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

KitTest::KitTest()
    : m_oldHome(qgetenv("HOME"))
    , m_oldCwd(QDir::currentPath())
{
    oakit::reset();
    oaDesignInit(6, 684);
    qputenv("HOME", QFile::encodeName(dir.path()));
    QDir::setCurrent(dir.path());
}

KitTest::~KitTest()
{
    QDir::setCurrent(m_oldCwd);
    qputenv("HOME", m_oldHome);
    oakit::reset();
}

QString KitTest::path(const QString& relative) const
{
    return dir.filePath(relative);
}

QString KitTest::write(const QString& relative, const QByteArray& content)
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    out.write(content);
    return file;
}

QString KitTest::makeLibrary(const QString& relative, const QStringList& files, bool readOnly)
{
    write(relative + QStringLiteral("/.oalib"),
          QByteArray("<?xml version=\"1.0\"?>\n<Library DMSystem=\"oaDMFileSys\">\n    <oaDMFileSys libReadOnly=\"")
              + (readOnly ? "Yes" : "No") + "\" origFileSystem=\"Unix\"/>\n</Library>\n");
    for (const QString& file : files)
        write(relative + QLatin1Char('/') + file);
    return path(relative);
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
