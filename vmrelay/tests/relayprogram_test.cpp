// The vmrelay program run as Korvane starts it, with the stand-in machine and
// its guest behind the relay.
#include "loopbackclient.h"
#include "relayprocess.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using relaytest::GuestFolders;
using relaytest::LoopbackClient;
using relaytest::RelayProcess;
using relaytest::waitUntil;

namespace {

// Matched as one piece, closing newline included, so any change to the program's usage line must
// be made here too. It leaves out --parent-pid, an option the program does accept.
const QString kUsage = QStringLiteral(
    "Usage: vmrelay --image-dir DIR --synopsys-dir DIR --scripts-dir DIR [--cache-dir DIR] [--port 5055]\n");

// Reads the whole log afresh on each call, so a polling caller sees what was added since. A log
// that cannot be opened gives the same empty string as an empty one.
QString consoleText(RelayProcess& relay)
{
    // Opened without QIODevice::Text, which keeps the \r of each \r\n; the console checks below
    // match those line ends exactly.
    QFile log(relay.consoleLogPath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

// The console is written while the test runs, hence the polling. The whole log is searched, so
// text that was there before the call counts as well.
bool consoleShows(RelayProcess& relay, const QString& text)
{
    return waitUntil([&] { return consoleText(relay).contains(text); }, std::chrono::seconds(10));
}

// Runs one fresh relay per row and checks both its exit code and a piece of its standard error.
// The rows expect 1 from the option parser, 2 for a missing folder option or bad port, 4 for
// configuration, 5 for a failed machine start and 6 for a failed listen.
TEST(RelayProgram, EndsWithTheExitCodeOfEachStartUpFailure)
{
    struct Case {
        const char* name;
        QString rootDisk;
        QStringList imageFiles;
        // A function rather than a list, because the folder paths and the occupied port exist only
        // once the loop below has created them.
        std::function<QStringList(const GuestFolders&, std::uint16_t occupied)> arguments;
        int exitCode;
        // Needs only to be contained in standard error; a "%1" in it stands for the occupied port.
        QString message;
    };
    const QStringList standardFiles = {QStringLiteral("vmlinuz"), QStringLiteral("initrd.img")};
    // The inner lambda copies `port`, since it is called from the loop long after the argument
    // given here has gone.
    auto withPort = [](const QString& port) {
        return [port](const GuestFolders& f, std::uint16_t) {
            return f.folderArguments() + QStringList{QStringLiteral("--port"), port};
        };
    };
    // A row with a null root disk expects the missing-file message, so GuestFolders has to leave
    // rootfs.img out for it. The first row keeps four arguments, two options with their values,
    // and so drops the third folder.
    const Case cases[] = {
        {"scripts folder option missing", "mode=echo\n", standardFiles,
         [](const GuestFolders& f, std::uint16_t) { return f.folderArguments().mid(0, 4); }, 2, kUsage},
        // The option parser's own complaints carry no "[vmrelay] " and end with 1.
        {"unknown option", "mode=echo\n", standardFiles,
         [](const GuestFolders& f, std::uint16_t) { return f.folderArguments() + QStringList{QStringLiteral("--bogus")}; },
         1, QStringLiteral("vmrelay: Unknown option 'bogus'.\n")},
        {"option without its value", "mode=echo\n", standardFiles,
         [](const GuestFolders& f, std::uint16_t) { return f.folderArguments() + QStringList{QStringLiteral("--port")}; },
         1, QStringLiteral("vmrelay: Missing value after '--port'.\n")},
        {"port not a number", "mode=echo\n", standardFiles, withPort(QStringLiteral("abc")), 2,
         QStringLiteral("[vmrelay] invalid --port \"abc\": expected a number from 0 to 65535\n")},
        {"port out of range", "mode=echo\n", standardFiles, withPort(QStringLiteral("70000")), 2,
         QStringLiteral("invalid --port \"70000\"")},
        {"port with trailing text", "mode=echo\n", standardFiles, withPort(QStringLiteral("5055x")), 2,
         QStringLiteral("invalid --port \"5055x\"")},
        {"kernel missing", "mode=echo\n", {QStringLiteral("initrd.img")}, withPort(QStringLiteral("0")), 4,
         QStringLiteral("[vmrelay] fatal: configure failed: image-dir missing vmlinuz/initrd/rootfs.img\n")},
        {"root disk missing", QString(), standardFiles, withPort(QStringLiteral("0")), 4,
         QStringLiteral("image-dir missing vmlinuz/initrd/rootfs.img")},
        {"scripts folder absent", "mode=echo\n", standardFiles,
         [](const GuestFolders& f, std::uint16_t) {
             QStringList args = f.folderArguments();
             // The arguments alternate option and value, so index 5 is the value of the third
             // pair, the scripts folder.
             args[5] = f.path(QStringLiteral("no-such-folder"));
             return args;
         },
         4, QStringLiteral("[vmrelay] fatal: configure failed: synopsys-dir or scripts-dir missing\n")},
        {"port busy", "mode=echo\n", standardFiles,
         [](const GuestFolders& f, std::uint16_t occupied) {
             // The listener in the loop holds this port for the whole run, so the relay's own bind
             // has to fail.
             return f.folderArguments() + QStringList{QStringLiteral("--port"), QString::number(occupied)};
         },
         6, QStringLiteral("[vmrelay] fatal: listen failed: cannot bind 127.0.0.1:%1 (port already in use by another vmrelay?)\n")},
        {"guest fails to boot", "boot=panic\n", standardFiles, withPort(QStringLiteral("0")), 5,
         QStringLiteral("[vmrelay] fatal: VM start failed: Kernel panic - not syncing: VFS: Unable to mount root fs\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestFolders folders(c.rootDisk, c.imageFiles);
        relaytest::LoopbackListener occupied; // the port is someone else's
        RelayProcess relay;
        relay.start(c.arguments(folders, occupied.port()));
        // A relay that hangs gives -1 here, which matches no expected code, so the row fails
        // instead of passing late.
        EXPECT_EQ(relay.waitForExit(), c.exitCode) << qPrintable(relay.errorText());
        EXPECT_TRUE(relay.errorText().contains(c.message.contains(QLatin1String("%1"))
                                                   ? c.message.arg(occupied.port())
                                                   : c.message))
            << qPrintable(relay.errorText());
        // Output that goes with code 2 must not reveal the --parent-pid option, in keeping with
        // the usage text.
        if (c.exitCode == 2) {
            EXPECT_FALSE(relay.errorText().contains(QLatin1String("parent-pid")));
        }
    }
}

TEST(RelayProgram, BootsTheFirstKernelAndRamDiskFoundAndLogsTheConsole)
{
    struct Case {
        const char* name;
        QStringList files;
        QString kernel;
        QString ramdisk;
    };
    // The second row names the fallback files first, so a choice that followed the order of
    // creation would fail.
    const Case cases[] = {
        {"fallback names only", {QStringLiteral("vmlinux"), QStringLiteral("initrd")}, QStringLiteral("vmlinux"),
         QStringLiteral("initrd")},
        {"both names present",
         {QStringLiteral("vmlinux"), QStringLiteral("vmlinuz"), QStringLiteral("initrd"), QStringLiteral("initrd.img")},
         QStringLiteral("vmlinuz"), QStringLiteral("initrd.img")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuestFolders folders(QStringLiteral("mode=echo\n"), c.files);
        RelayProcess relay;
        ASSERT_TRUE(relay.startRunning(folders)) << qPrintable(relay.errorText());
        const QString log = relay.consoleLogPath();
        EXPECT_EQ(log, QStringLiteral("/tmp/vmrelay-console-%1.log").arg(relay.pid()));
        // The ready line is awaited before the log is read once into `console`; the checks that
        // follow then need no polling of their own.
        EXPECT_TRUE(consoleShows(relay, QStringLiteral("vmguest: ready"))) << qPrintable(consoleText(relay));
        const QString console = consoleText(relay);
        EXPECT_TRUE(console.contains(QStringLiteral("PyCell stand-in guest booting")));
        // %1 occurs twice and takes the image folder both times; the arg() with several strings
        // fills all places in one pass, so a percent sign in a path is left alone.
        EXPECT_TRUE(console.contains(QStringLiteral("Linux version stand-in: kernel %1/%2, initrd %1/%3")
                                         .arg(folders.imageDir(), c.kernel, c.ramdisk)))
            << qPrintable(console);
        // Matching up to the line end also shows that nothing follows the last option.
        EXPECT_TRUE(console.contains(QStringLiteral(
            "Kernel command line: console=hvc0 earlycon=hvc0 root=/dev/vda rw init=/sbin/init "
            "pycell.scripts=/mnt/rezozuvavira pycell.synopsys=/mnt/synopsys\r\n")));
        // The two lines are matched as one string, which fixes the order of the shares: synopsys
        // first.
        EXPECT_TRUE(console.contains(QStringLiteral("virtiofs: synopsys=%1\r\nvirtiofs: rezozuvavira=%2\r\n")
                                         .arg(folders.synopsysDir(), folders.scriptsDir())));
        // 2147483648 is 2 << 30, the size chosen when the platform limits allow it.
        EXPECT_TRUE(console.contains(QStringLiteral("CPUs: 2, memory: 2147483648 bytes")));
    }
}

// Each test starts the relay itself through startWith, since the root disk decides the guest's
// behaviour. Members are destroyed in reverse order, so relay_ goes before the folders its process
// uses.
class RelayTraffic : public ::testing::Test {
protected:
    void startWith(const QString& rootDisk, const QStringList& extra = {})
    {
        folders_ = std::make_unique<GuestFolders>(rootDisk);
        ASSERT_TRUE(relay_.startRunning(*folders_, extra)) << qPrintable(relay_.errorText());
        ASSERT_NE(relay_.port(), 0);
    }
    std::unique_ptr<GuestFolders> folders_;
    RelayProcess relay_;
};

// Sends everything before reading anything, so the echo has to wait on the way until the client
// turns to it.
TEST_F(RelayTraffic, LargeTransferArrivesWholeAndInOrder)
{
    // The cache folder is accepted wherever it points, even nowhere.
    startWith(QStringLiteral("mode=echo\n"), {QStringLiteral("--cache-dir"), QStringLiteral("/no/such/cache")});
    LoopbackClient client(relay_.port());
    ASSERT_TRUE(client.connected());
    const std::string payload = relaytest::patternBytes(300000, 7);
    ASSERT_TRUE(client.sendAll(payload));
    // Ends only the sending direction; the echo still has to come back on the other one.
    client.finishSending();
    const LoopbackClient::Received echoed = client.receiveAll();
    EXPECT_TRUE(echoed.endOfStream) << "error " << echoed.error;
    EXPECT_EQ(echoed.bytes.size(), payload.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 bytes.
    EXPECT_TRUE(echoed.bytes == payload);
}

TEST_F(RelayTraffic, GuestAnswerKeepsFlowingWhileTheClientStillSends)
{
    // Far more than the socket buffers on the way hold: a relay that stopped
    // reading the guest while a write to it waits would stall both ways.
    startWith(QStringLiteral("mode=echo\n"));
    LoopbackClient client(relay_.port());
    // 48u << 20 is 50331648 bytes.
    const std::string payload = relaytest::patternBytes(48u << 20, 11);
    LoopbackClient::Received echoed;
    // Only this thread touches `echoed` until join(), so it needs no lock.
    std::thread reader([&] { echoed = client.receiveAll(); });
    // Kept for a check after join(): an ASSERT that left the test here would destroy a joinable
    // thread, which ends the whole program.
    const bool sent = client.sendAll(payload);
    client.finishSending();
    reader.join();
    EXPECT_TRUE(sent);
    EXPECT_TRUE(echoed.endOfStream) << "error " << echoed.error;
    EXPECT_EQ(echoed.bytes.size(), payload.size());
    EXPECT_TRUE(echoed.bytes == payload);
}

// The relay has to pass the client's end of stream on to the guest and still keep the way back
// open, or the reply would be lost.
TEST_F(RelayTraffic, ClientThatFinishesSendingGetsTheWholeReplyThenEndOfStream)
{
    startWith(QStringLiteral("mode=reply-after-eof\n"));
    LoopbackClient client(relay_.port());
    const std::string request = relaytest::patternBytes(70000, 8);
    ASSERT_TRUE(client.sendAll(request));
    client.finishSending();
    const LoopbackClient::Received reply = client.receiveAll();
    EXPECT_TRUE(reply.endOfStream) << "error " << reply.error;
    EXPECT_TRUE(reply.bytes == request) << reply.bytes.size() << " bytes";
    // The guest's own count shows that it got all 70000 bytes before the end of input.
    EXPECT_TRUE(consoleShows(relay_, QStringLiteral("end of input after 70000 bytes")));
}

// The client sends nothing; the end of stream must come from the guest's side and may not overtake
// the bytes still in the relay.
TEST_F(RelayTraffic, GuestClosingFirstDeliversAllItsBytesBeforeEndOfStream)
{
    startWith(QStringLiteral("mode=close-first\nbytes=1500000\n"));
    LoopbackClient client(relay_.port());
    const LoopbackClient::Received received = client.receiveAll();
    EXPECT_TRUE(received.endOfStream) << "error " << received.error;
    EXPECT_EQ(received.bytes.size(), 1500000u);
    EXPECT_TRUE(received.bytes == relaytest::closeFirstReply(1500000));
}

TEST_F(RelayTraffic, HundredConcurrentConnectionsEachGetTheirOwnEcho)
{
    startWith(QStringLiteral("mode=echo\n"));
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    // All connections are open before the first byte is sent, so the relay has to hold a hundred
    // at once.
    for (unsigned i = 0; i < 100; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(relay_.port()));
        ASSERT_TRUE(clients.back()->connected()) << "connection " << i;
    }
    for (unsigned i = 0; i < 100; ++i)
        ASSERT_TRUE(clients[i]->sendAll(relaytest::patternBytes(20000 + i, 100 + i)));
    for (unsigned i = 0; i < 100; ++i) {
        clients[i]->finishSending();
        const LoopbackClient::Received echoed = clients[i]->receiveAll();
        EXPECT_TRUE(echoed.endOfStream && echoed.bytes == relaytest::patternBytes(20000 + i, 100 + i))
            << "connection " << i << " got " << echoed.bytes.size() << " bytes";
    }
}

TEST_F(RelayTraffic, StalledGuestEndsTheConnectionAfterTheWriteWait)
{
    startWith(QStringLiteral("mode=stall\n"));
    LoopbackClient client(relay_.port(), std::chrono::seconds(30));
    // More than every buffer on the way holds: the relay's write to the guest
    // waits, gives up, and closes both sides.
    const bool sentEverything = client.sendAll(relaytest::patternBytes(64u << 20, 9));
    // A failed send is the expected result: it shows that the relay closed the connection instead
    // of waiting for ever.
    EXPECT_FALSE(sentEverything);
    const LoopbackClient::Received rest = client.receiveAll();
    // Closing a socket with unread data usually resets the connection, so both endings count as
    // closed.
    EXPECT_TRUE(rest.endOfStream || rest.error == ECONNRESET) << "error " << rest.error;
    EXPECT_TRUE(rest.bytes.empty());

    // The relay itself carries on.
    LoopbackClient next(relay_.port());
    EXPECT_TRUE(next.connected());
    // -1 is the wanted answer here: the relay was still running after 100 ms.
    EXPECT_EQ(relay_.waitForExit(100), -1);
}

// Writing to a socket whose peer has closed raises SIGPIPE, which by default ends the process; the
// relay has to survive that.
TEST_F(RelayTraffic, GuestGoneMidWriteDoesNotEndTheRelay)
{
    startWith(QStringLiteral("mode=close-first\nbytes=10\n"));
    {
        LoopbackClient client(relay_.port());
        // The result is ignored, because the send may finish or fail depending on when the close
        // reaches the client.
        client.sendAll(relaytest::patternBytes(8u << 20, 10)); // writes meet a closed guest socket
        client.receiveAll();
    }
    LoopbackClient next(relay_.port());
    // A complete reply on a new connection shows that the relay still serves, not just that its
    // process exists.
    EXPECT_EQ(next.receiveAll().bytes, relaytest::closeFirstReply(10));
    EXPECT_EQ(relay_.waitForExit(100), -1) << qPrintable(relay_.errorText());
}

// The second attempt shows that one refusal does not stop the relay from accepting.
TEST_F(RelayTraffic, RefusedGuestConnectionCancelsOnlyThatClient)
{
    startWith(QStringLiteral("mode=refuse\n"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        LoopbackClient client(relay_.port());
        // The TCP connection is accepted before the guest is asked, so connecting succeeds even
        // though the guest refuses.
        ASSERT_TRUE(client.connected());
        const LoopbackClient::Received received = client.receiveAll();
        EXPECT_TRUE(received.endOfStream || received.error == ECONNRESET) << "error " << received.error;
        EXPECT_TRUE(received.bytes.empty());
    }
    EXPECT_TRUE(relay_.waitForMessage(QStringLiteral("[vmrelay] vsock connect failed: Connection refused\n")));
    EXPECT_EQ(relay_.waitForExit(100), -1);
}

// startWith has already seen the machine running, so this is a later stop, which ends with 0 where
// a failed boot ends with 5.
TEST_F(RelayTraffic, MachineStoppingWithAnErrorEndsTheRelayWithZero)
{
    startWith(QStringLiteral("mode=crash\n"));
    LoopbackClient client(relay_.port());
    client.receiveAll();
    EXPECT_EQ(relay_.waitForExit(), 0);
    EXPECT_TRUE(relay_.errorText().contains(QStringLiteral("[vmrelay] VM stopped: guest killed by signal 6")))
        << qPrintable(relay_.errorText());
}

// Gives 0 when the boot line is not in the log yet. Callers must rule that out, since kill() takes
// 0 as the caller's whole process group.
int guestPid(RelayProcess& relay)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("guest booting \\(pid (\\d+)\\)")).match(consoleText(relay));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

TEST_F(RelayTraffic, TerminationSignalStopsTheMachineAndEndsWithZero)
{
    startWith(QStringLiteral("mode=echo\n"));
    ASSERT_TRUE(consoleShows(relay_, QStringLiteral("vmguest: ready")));
    const int guest = guestPid(relay_);
    ASSERT_GT(guest, 0);
    relay_.terminate();
    EXPECT_EQ(relay_.waitForExit(), 0) << qPrintable(relay_.errorText());
    // Signal 0 sends nothing and only tests for the process. ESRCH alone counts as gone; another
    // error, such as EPERM, would mean that it still exists.
    EXPECT_TRUE(waitUntil([&] { return ::kill(guest, 0) != 0 && errno == ESRCH; })) << "the guest still runs";
}

TEST_F(RelayTraffic, ParentThatHasGoneEndsTheRelay)
{
    QProcess shortLived;
    shortLived.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.1")});
    ASSERT_TRUE(shortLived.waitForStarted());
    // Taken before the wait, because QProcess gives 0 as the id once the process has ended.
    const qint64 parent = shortLived.processId();
    ASSERT_TRUE(shortLived.waitForFinished()); // reaped: no such process any more

    // The parent is already gone at this point, yet the machine must first come up for startWith
    // to succeed; only then does the relay end.
    startWith(QStringLiteral("mode=echo\n"), {QStringLiteral("--parent-pid"), QString::number(parent)});
    EXPECT_EQ(relay_.waitForExit(), 0);
    EXPECT_TRUE(relay_.errorText().contains(QStringLiteral("[vmrelay] parent %1 gone \u2014 stopping VM\n").arg(parent)))
        << qPrintable(relay_.errorText());
}

} // namespace
