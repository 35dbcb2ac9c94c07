/*
 * Turns the process arguments into RelayOptions with Qt's command line parser. The three folder
 * options are checked first, then the port text, so a run that lacks a folder gets the usage line
 * and no port message. A refusal prints its reason to the user and comes back as nullopt, while a
 * bad parent pid is not refused and only switches the watching off.
 */
#include "relayoptions.h"

#include "relayconstants.h"
#include "relaylog.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace vmrelay {

namespace {

constexpr const char* kUsage =
    "Usage: vmrelay --image-dir DIR --synopsys-dir DIR --scripts-dir DIR [--cache-dir DIR] [--port 5055]\n";

} // namespace

std::optional<std::uint16_t> parsePort(const QString& text)
{
    // Five digits at most keep the sum below at 99999 or less, so it cannot overflow. Leading
    // zeros count too: "00080" gives 80, "000080" is refused.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (const QChar c : text) {
        // Only ASCII digits pass, so a sign, a space or a digit of another script refuses the
        // whole text.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c.unicode() - '0');
    }
    // "70000" gets through the length and digit checks and is refused here, before the cast could
    // wrap it to 4464.
    if (value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

long long parseParentPid(const QString& text)
{
    bool ok = false;
    const long long pid = text.toLongLong(&ok, 10);
    // A negative number parses and is returned as it is; like 0, it is not positive and so watches
    // nothing.
    return ok ? pid : 0;
}

std::optional<RelayOptions> parseRelayOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Linux Micro-VM host for local ReZozuVavira"));
    parser.addHelpOption();
    const QCommandLineOption imageDir(QStringLiteral("image-dir"),
                                      QStringLiteral("Directory with vmlinuz/initrd/rootfs.img"), QStringLiteral("dir"));
    const QCommandLineOption synopsysDir(QStringLiteral("synopsys-dir"),
                                         QStringLiteral("Host Synopsys CNI tree (virtiofs)"), QStringLiteral("dir"));
    const QCommandLineOption scriptsDir(QStringLiteral("scripts-dir"), QStringLiteral("Host ReZozuVavira scripts dir"),
                                        QStringLiteral("dir"));
    const QCommandLineOption cacheDir(QStringLiteral("cache-dir"), QStringLiteral("Host cache dir (optional)"),
                                      QStringLiteral("dir"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Host TCP port (default 5055)"),
                                  QStringLiteral("port"), QString::number(kDefaultHostPort));
    const QCommandLineOption parentPid(QStringLiteral("parent-pid"),
                                       QStringLiteral("Stop the VM when this process has exited"), QStringLiteral("pid"));
    parser.addOptions({imageDir, synopsysDir, scriptsDir, cacheDir, port, parentPid});
    parser.process(app);

    if (!parser.isSet(imageDir) || !parser.isSet(synopsysDir) || !parser.isSet(scriptsDir)) {
        std::fputs(kUsage, stderr);
        return std::nullopt;
    }
    RelayOptions options;
    options.imageDir = parser.value(imageDir);
    options.synopsysDir = parser.value(synopsysDir);
    options.scriptsDir = parser.value(scriptsDir);
    options.cacheDir = parser.value(cacheDir);
    // Without --port this is the default given to the option above, which takes the same path
    // through parsePort.
    const QString portText = parser.value(port);
    const std::optional<std::uint16_t> portNumber = parsePort(portText);
    if (!portNumber) {
        // Refused rather than wrapped: a typo must not put the relay on another port.
        relayPrint("invalid --port \"%s\": expected a number from 0 to 65535\n", qPrintable(portText));
        return std::nullopt;
    }
    options.port = *portNumber;
    options.parentPid = parseParentPid(parser.value(parentPid));
    return options;
}

} // namespace vmrelay
