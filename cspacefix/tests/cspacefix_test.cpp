// The cache loaded into a client process the way it is meant to be (ahead of
// the colour-space library), compared with the same client without it.
#include <gtest/gtest.h>

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// What one client process left behind. The exit code stays -1 when the client did not start,
// crashed or ran out of time, so a comparison with 0 catches all three.
struct ClientRun {
    int exitCode = -1;
    QMap<QString, QString> seen;
    QString errors;
};

// Runs the client for one scenario and turns its "key value" lines into a map. The build supplies
// the paths of the client, the cache library and the sanitizer runtime as macros.
ClientRun runClient(const QString& scenario, bool preloaded)
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (preloaded) {
        // Under a sanitizer its runtime must come first in the process.
        const QString runtime = QStringLiteral(KV_SANITIZER_RUNTIME);
        // insert() replaces an inherited LD_PRELOAD. The entries are separated by a space, and the
        // order is the load order.
        environment.insert(QStringLiteral("LD_PRELOAD"), (runtime.isEmpty() ? QString() : runtime + QLatin1Char(' ')) +
                                                             QStringLiteral(KV_CSPACEFIX_LIBRARY));
    }
    client.setProcessEnvironment(environment);
    client.start(QStringLiteral(KV_ICCCLIENT_BIN), {scenario});
    ClientRun run;
    if (!client.waitForFinished(60000) || client.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = client.exitCode();
    run.errors = QString::fromUtf8(client.readAllStandardError());
    for (const QString& line : QString::fromUtf8(client.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int space = line.indexOf(QLatin1Char(' '));
        // The split is at the first space, so a value may contain more of them. The empty piece
        // after the last newline has no space and is dropped.
        if (space > 0)
            run.seen.insert(line.left(space), line.mid(space + 1));
    }
    return run;
}

// One key with the value expected from each run; a key the client never printed reads as an empty
// string and so fails against either.
struct Expectation {
    const char* key;
    const char* preloaded;
    const char* plain;
};

// Runs the scenario with and without the cache, so that a result owed to the client or the library
// alone is not credited to the cache.
void check(const char* scenario, std::initializer_list<Expectation> expectations)
{
    const ClientRun cached = runClient(QString::fromLatin1(scenario), true);
    const ClientRun plain = runClient(QString::fromLatin1(scenario), false);
    ASSERT_EQ(cached.exitCode, 0) << qPrintable(cached.errors);
    ASSERT_EQ(plain.exitCode, 0) << qPrintable(plain.errors);
    // The loader only warns on stderr when it cannot preload a library and then runs the program
    // anyway, so the exit code alone would not show it.
    EXPECT_TRUE(cached.errors.isEmpty()) << qPrintable(cached.errors);
    for (const Expectation& e : expectations) {
        EXPECT_EQ(cached.seen.value(QString::fromLatin1(e.key)), QString::fromLatin1(e.preloaded))
            << e.key << " with the cache";
        EXPECT_EQ(plain.seen.value(QString::fromLatin1(e.key)), QString::fromLatin1(e.plain)) << e.key << " without";
    }
}

TEST(ColorSpaceCache, OneColorSpacePerDistinctProfile)
{
    check("sharing", {
                         {"equal-bytes-same-object", "yes", "no"},
                         {"same-object-after-release", "yes", "no"},
                         {"one-byte-differs-same-object", "no", "no"},
                         {"provider-same-object", "no", "no"},
                         {"null-data-gives-null", "yes", "yes"},
                         {"rejected-bytes-give-null", "yes", "yes"},
                         // Six made; each hit released its fresh one. What is
                         // left is the cache: two profiles, their colour spaces,
                         // one dictionary. Without it, nothing is left.
                         {"color-spaces-created", "6", "6"},
                         {"live-color-spaces", "2", "0"},
                         {"live-data", "2", "0"},
                         {"live-dictionaries", "1", "0"},
                         {"live-providers", "0", "0"},
                     });
}

TEST(ColorSpaceCache, ConcurrentFirstCallsShareOneDictionaryAndOneObject)
{
    // Sixteen threads pass equal bytes. With the cache they end up with one object, and what stays
    // alive is that colour space and its key's copy of the bytes; without it each thread has its
    // own object and no dictionary is made.
    check("threads", {
                         {"distinct-objects", "1", "16"},
                         {"dictionaries-created", "1", "0"},
                         {"live-color-spaces", "1", "0"},
                         {"live-data", "1", "0"},
                     });
}

} // namespace
