// Bytes per second through vmrelay (client -> relay -> stand-in guest echo ->
// relay -> client) beside the same echo transfer over a plain loopback TCP
// connection to an echo server in this process, measured in the same run.
#include "loopbackclient.h"
#include "relayprocess.h"

#include <QCoreApplication>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

// Processor seconds used so far by this process: the clients and the
// loopback echo server.
double ownSeconds()
{
    rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor seconds used so far by process `pid` (every thread) and by its
// descendants: the relay and its guest.
double processTreeSeconds(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream statFile(proc + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    // After the command name: fields 3 to 13, then user time and system time.
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::string skipped;
    for (int field = 3; field <= 13; ++field)
        fields >> skipped;
    unsigned long long user = 0, system = 0;
    fields >> user >> system;
    double seconds = static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(proc + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child; children >> child;)
            seconds += processTreeSeconds(child);
    }
    return seconds;
}

struct Figures {
    double megabytesPerSecond = 0;
    double cpuSecondsPerGigabyte = 0;
};

// Payload throughput over `connections` parallel transfers, and the processor
// time that they took in this process and, for the bridge, in the relay's.
Figures measure(std::uint16_t port, int connections, std::size_t bytesEach, pid_t relay = 0)
{
    auto cpuSeconds = [relay] { return ownSeconds() + (relay > 0 ? processTreeSeconds(relay) : 0.0); };
    std::vector<std::thread> transfers;
    std::vector<char> ok(connections, 0);
    const double cpuBefore = cpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < connections; ++i)
        transfers.emplace_back([&, i] { ok[i] = echoTransfer(port, bytesEach); });
    for (std::thread& transfer : transfers)
        transfer.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds() - cpuBefore;
    for (char good : ok) {
        if (!good) {
            std::fprintf(stderr, "a transfer through port %u failed\n", static_cast<unsigned>(port));
            return {};
        }
    }
    const double megabytes = static_cast<double>(bytesEach) * connections / 1e6;
    return {megabytes / seconds, cpu / megabytes * 1e3};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

// Usage: vmrelay_throughput [rounds]. Each round measures the bridge and then the
// plain loopback pair right after it, so a change in the machine's load
// touches both; the figures printed are medians over the rounds. Processor
// time per gigabyte says what the machine's load does not: how much work each
// path costs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    relaytest::GuestFolders folders(QStringLiteral("mode=echo\n"));
    relaytest::RelayProcess relay;
    if (!relay.startRunning(folders)) {
        std::fprintf(stderr, "vmrelay did not start:\n%s", qPrintable(relay.errorText()));
        return 1;
    }
    const auto relayPid = static_cast<pid_t>(relay.pid());
    LoopbackEchoServer baseline;

    struct Run {
        const char* name;
        int connections;
        std::size_t bytesEach;
    };
    const Run runs[] = {{"one large transfer (512 MiB)", 1, 512u << 20},
                        {"100 parallel connections (8 MiB each)", 100, 8u << 20}};
    std::printf("Echo through the relay (client -> relay -> guest -> relay -> client) beside the same echo\n"
                "over a plain loopback TCP pair; medians of %d rounds, each round measuring both.\n"
                "slowdown = loopback MB/s / bridge MB/s (target: at most 1.50x); CPU = processor\n"
                "seconds per GB of payload, clients and servers included (relay and guest for the bridge).\n\n",
                rounds);
    std::printf("%-38s %8s %8s %9s %8s %8s  %s\n", "transfer", "bridge", "loopback", "slowdown", "CPU", "CPU",
                "slowdown per round");
    std::printf("%-38s %8s %8s %9s %8s %8s\n", "", "MB/s", "MB/s", "", "bridge", "loopback");
    bool met = true;
    for (const Run& run : runs) {
        measure(relay.port(), run.connections, run.bytesEach / 8, relayPid); // warm up both paths
        measure(baseline.port(), run.connections, run.bytesEach / 8);
        std::vector<double> bridgeRates, plainRates, bridgeCpu, plainCpu, slowdowns;
        std::string perRound;
        for (int round = 0; round < rounds; ++round) {
            const Figures bridged = measure(relay.port(), run.connections, run.bytesEach, relayPid);
            const Figures plain = measure(baseline.port(), run.connections, run.bytesEach);
            if (bridged.megabytesPerSecond <= 0 || plain.megabytesPerSecond <= 0)
                return 1;
            bridgeRates.push_back(bridged.megabytesPerSecond);
            plainRates.push_back(plain.megabytesPerSecond);
            bridgeCpu.push_back(bridged.cpuSecondsPerGigabyte);
            plainCpu.push_back(plain.cpuSecondsPerGigabyte);
            slowdowns.push_back(plain.megabytesPerSecond / bridged.megabytesPerSecond);
            char figure[16];
            std::snprintf(figure, sizeof figure, " %.2f", slowdowns.back());
            perRound += figure;
        }
        const double slowdown = median(slowdowns);
        met = met && slowdown <= 1.5;
        std::printf("%-38s %8.0f %8.0f %8.2fx %8.2f %8.2f %s\n", run.name, median(bridgeRates), median(plainRates),
                    slowdown, median(bridgeCpu), median(plainCpu), perRound.c_str());
    }
    std::printf("\ntarget (slowdown at most 1.50x for both): %s\n", met ? "met" : "NOT met");
    return 0;
}
