// Bytes per second through vmrelay (client -> relay -> stand-in guest echo ->
// relay -> client) beside the same echo transfer over a plain loopback TCP
// connection to an echo server in this process, measured in the same run.
#include "loopbackclient.h"
#include "relayprocess.h"

#include <QCoreApplication>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Echoes what arrives, in the same 64 KiB steps as the stand-in guest.
void echoUntilEnd(int connection)
{
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = ::read(connection, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t put = ::send(connection, buffer.data() + sent, got - sent, MSG_NOSIGNAL);
            if (put <= 0)
                return;
            sent += put;
        }
    }
    ::shutdown(connection, SHUT_WR);
}

// The baseline: a loopback echo server, one thread per connection.
class LoopbackEchoServer {
public:
    LoopbackEchoServer()
    {
        std::thread([fd = listener_.fd()] {
            for (;;) {
                const int connection = ::accept(fd, nullptr, nullptr);
                if (connection < 0)
                    return;
                std::thread([connection] {
                    echoUntilEnd(connection);
                    ::close(connection);
                }).detach();
            }
        }).detach();
    }
    std::uint16_t port() const { return listener_.port(); }

private:
    relaytest::LoopbackListener listener_{256};
};

// Sends `bytes` on one connection while a second thread takes the echo.
bool echoTransfer(std::uint16_t port, std::size_t bytes)
{
    relaytest::LoopbackClient client(port, std::chrono::seconds(60));
    if (!client.connected())
        return false;
    std::size_t echoed = 0;
    std::thread reader([&] {
        std::vector<char> buffer(262144);
        for (;;) {
            const ssize_t got = ::recv(client.fd(), buffer.data(), buffer.size(), 0);
            if (got <= 0)
                return;
            echoed += static_cast<std::size_t>(got);
        }
    });
    const std::string chunk = relaytest::patternBytes(262144, 1);
    bool ok = true;
    for (std::size_t sent = 0; ok && sent < bytes; sent += chunk.size())
        ok = client.sendAll(chunk);
    client.finishSending();
    reader.join();
    return ok && echoed >= bytes;
}

// Megabytes per second of payload over `connections` parallel transfers.
double throughput(std::uint16_t port, int connections, std::size_t bytesEach)
{
    std::vector<std::thread> transfers;
    std::vector<char> ok(connections, 0);
    const auto start = Clock::now();
    for (int i = 0; i < connections; ++i)
        transfers.emplace_back([&, i] { ok[i] = echoTransfer(port, bytesEach); });
    for (std::thread& transfer : transfers)
        transfer.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (char good : ok) {
        if (!good) {
            std::fprintf(stderr, "a transfer failed\n");
            return 0;
        }
    }
    return static_cast<double>(bytesEach) * connections / seconds / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    relaytest::GuestFolders folders(QStringLiteral("mode=echo\n"));
    relaytest::RelayProcess relay;
    if (!relay.startRunning(folders)) {
        std::fprintf(stderr, "vmrelay did not start:\n%s", qPrintable(relay.errorText()));
        return 1;
    }
    LoopbackEchoServer baseline;

    struct Run {
        const char* name;
        int connections;
        std::size_t bytesEach;
    };
    const Run runs[] = {{"one large transfer (512 MiB)", 1, 512u << 20}, {"100 parallel connections (8 MiB each)", 100, 8u << 20}};
    std::printf("%-40s %14s %14s %8s\n", "transfer", "bridge MB/s", "loopback MB/s", "ratio");
    for (const Run& run : runs) {
        throughput(relay.port(), run.connections, run.bytesEach / 8); // warm up both paths
        throughput(baseline.port(), run.connections, run.bytesEach / 8);
        const double bridged = throughput(relay.port(), run.connections, run.bytesEach);
        const double plain = throughput(baseline.port(), run.connections, run.bytesEach);
        std::printf("%-40s %14.0f %14.0f %7.2fx\n", run.name, bridged, plain, bridged > 0 ? plain / bridged : 0.0);
    }
    std::printf("target: loopback / bridge within 1.5x\n");
    return 0;
}
