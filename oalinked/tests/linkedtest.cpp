#include "linkedtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LinkedTest::LinkedTest()
    : m_oldHome(qgetenv("HOME"))
    , m_oldCwd(QDir::currentPath())
{
    qputenv("HOME", QFile::encodeName(dir.path()));
    QDir::setCurrent(dir.path());
    oakit::reset();
    oaConvert::debug = false;
    oaConvert::init();
}

LinkedTest::~LinkedTest()
{
    oaConvert::debug = false;
    oakit::reset();
    QDir::setCurrent(m_oldCwd);
    qputenv("HOME", m_oldHome);
}

QString LinkedTest::path(const QString& relative) const
{
    return dir.filePath(relative);
}

QString LinkedTest::write(const QString& relative, const QByteArray& content)
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
    out.write(content);
    return file;
}

QString LinkedTest::makeLibrary(const QString& relative, const QStringList& files, bool readOnly)
{
    write(relative + QStringLiteral("/.oalib"),
          QByteArray("<?xml version=\"1.0\"?>\n<Library DMSystem=\"oaDMFileSys\">\n    <oaDMFileSys libReadOnly=\"")
              + (readOnly ? "Yes" : "No") + "\" origFileSystem=\"Unix\"/>\n</Library>\n");
    for (const QString& file : files)
        write(relative + QLatin1Char('/') + file);
    return path(relative);
}

void LinkedTest::defineLibraries(const QStringList& lines)
{
    write(QStringLiteral("lib.defs"), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    oaLibDefList::openLibs();
}

std::string text(const QString& s)
{
    return s.toStdString();
}

std::string printed(const std::function<void()>& body)
{
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
