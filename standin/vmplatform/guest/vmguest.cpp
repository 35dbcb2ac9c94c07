// vmguest: the guest of the stand-in virtual machine. It plays the PyCell
// machine's part for the relay: prints a boot banner and its kernel command
// line on its console (its standard output), then serves the evaluation
// server's socket port as a Unix-domain socket "port-5055" in --socket-dir.
//
// Its root disk is a text file of "key=value" lines that says how it behaves:
//   mode=echo             echo every byte; end of input ends the reply (default)
//   mode=reply-after-eof  read until end of input, then send it all back and close
//   mode=close-first      send `bytes` bytes (byte i is i % 251) and close, reading nothing
//   mode=stall            accept and never read
//   mode=refuse           serve no port at all
//   mode=crash            abort on the first connection
//   boot=panic            fail to boot (reported on the status pipe)
//   boot=hang             never finish booting
//   bytes=N               size of the close-first reply (default 200000)
#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kServerPort = 5055;

struct GuestArgs {
    std::map<std::string, std::string> values;
    std::vector<std::string> shares;
};

GuestArgs parseArgs(int argc, char** argv)
{
    GuestArgs args;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--share")
            args.shares.push_back(argv[i + 1]);
        else
            args.values[key] = argv[i + 1];
    }
    return args;
}

std::map<std::string, std::string> readRootDisk(const std::string& path)
{
    std::map<std::string, std::string> settings;
    std::ifstream disk(path);
    std::string line;
    while (std::getline(disk, line)) {
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            settings[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return settings;
}

bool writeAll(int fd, const char* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t put = ::send(fd, bytes, length, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        length -= static_cast<std::size_t>(put);
    }
    return true;
}

void serveEcho(int fd)
{
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !writeAll(fd, buffer.data(), static_cast<std::size_t>(got)))
            break;
    }
    ::shutdown(fd, SHUT_WR);
}

void serveReplyAfterEof(int fd)
{
    std::string received;
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return;
        if (got == 0)
            break;
        received.append(buffer.data(), static_cast<std::size_t>(got));
    }
    std::printf("vmguest: end of input after %zu bytes\n", received.size());
    writeAll(fd, received.data(), received.size());
}

void serveCloseFirst(int fd, std::size_t bytes)
{
    std::string reply(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i)
        reply[i] = static_cast<char>(i % 251);
    writeAll(fd, reply.data(), reply.size());
}

void serve(int fd, const std::string& mode, std::size_t bytes)
{
    if (mode == "stall") {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1)); // holds the connection, reads nothing
    }
    if (mode == "reply-after-eof")
        serveReplyAfterEof(fd);
    else if (mode == "close-first")
        serveCloseFirst(fd, bytes);
    else
        serveEcho(fd);
    ::close(fd);
}

int listenOn(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 256) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void reportStatus(int statusFd, const std::string& text)
{
    const std::string line = text + "\n";
    if (::write(statusFd, line.data(), line.size()) < 0)
        std::perror("vmguest: status");
    ::close(statusFd);
}

// The guest ends with the host program that started it, as a machine does.
void watchHost(pid_t host)
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (::getppid() != host)
            std::_Exit(0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::signal(SIGPIPE, SIG_IGN);
    GuestArgs args = parseArgs(argc, argv);
    const int statusFd = std::atoi(args.values["--status-fd"].c_str());
    std::thread(watchHost, static_cast<pid_t>(std::atoll(args.values["--host-pid"].c_str()))).detach();

    std::printf("vmguest: PyCell stand-in guest booting (pid %d)\n", static_cast<int>(::getpid()));
    std::printf("Linux version stand-in: kernel %s, initrd %s\n", args.values["--kernel"].c_str(),
                args.values["--initrd"].c_str());
    std::printf("Kernel command line: %s\n", args.values["--cmdline"].c_str());
    std::printf("CPUs: %s, memory: %s bytes\n", args.values["--cpus"].c_str(), args.values["--memory"].c_str());
    for (const std::string& share : args.shares)
        std::printf("virtiofs: %s\n", share.c_str());

    const std::string rootDisk = args.values["--root"];
    std::map<std::string, std::string> settings = readRootDisk(rootDisk);
    const std::string mode = settings.count("mode") ? settings["mode"] : "echo";
    const std::size_t bytes = settings.count("bytes") ? std::strtoull(settings["bytes"].c_str(), nullptr, 10) : 200000;
    std::printf("root disk: %s (mode %s)\n", rootDisk.c_str(), mode.c_str());

    if (settings["boot"] == "panic") {
        const char* panic = "Kernel panic - not syncing: VFS: Unable to mount root fs";
        std::printf("%s\n", panic);
        reportStatus(statusFd, panic);
        return 1;
    }
    if (settings["boot"] == "hang") {
        std::printf("vmguest: boot stalls\n");
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }

    int server = -1;
    if (mode != "refuse") {
        const std::string path = args.values["--socket-dir"] + "/port-" + std::to_string(kServerPort);
        server = listenOn(path);
        if (server < 0) {
            reportStatus(statusFd, std::string("cannot serve ") + path + ": " + std::strerror(errno));
            return 1;
        }
    }
    reportStatus(statusFd, "ready");
    std::printf("vmguest: ready, port %u in mode %s\n", kServerPort, mode.c_str());
    if (server < 0) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    for (;;) {
        const int connection = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            std::perror("vmguest: accept");
            return 1;
        }
        if (mode == "crash") {
            std::printf("vmguest: crashing on request\n");
            std::abort();
        }
        std::thread(serve, connection, mode, bytes).detach();
    }
}
