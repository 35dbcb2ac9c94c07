#include "loopbackclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace relaytest {

LoopbackClient::LoopbackClient(std::uint16_t port, std::chrono::milliseconds receiveLimit)
{
    // The descriptor stays local until the connection stands, so each early return leaves fd_ at
    // -1 and connected() false.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    timeval limit = {};
    // Whole seconds and the rest are split: 1500 ms gives tv_sec 1 and tv_usec 500000.
    limit.tv_sec = static_cast<time_t>(receiveLimit.count() / 1000);
    limit.tv_usec = static_cast<suseconds_t>((receiveLimit.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    fd_ = fd;
}

LoopbackClient::~LoopbackClient()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool LoopbackClient::sendAll(const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes, so the loop goes on from `sent`. MSG_NOSIGNAL
        // turns a closed peer into an error return instead of a SIGPIPE that would end the test
        // program.
        const ssize_t put = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        sent += static_cast<std::size_t>(put);
    }
    return true;
}

void LoopbackClient::finishSending()
{
    ::shutdown(fd_, SHUT_WR);
}

LoopbackClient::Received LoopbackClient::receiveAll()
{
    Received received;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got > 0) {
            received.bytes.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) {
            received.endOfStream = true;
            return received;
        }
        if (errno == EINTR)
            continue;
        // The time limit ends up here too, as EAGAIN; bytes received before it are kept.
        received.error = errno;
        return received;
    }
}

std::string LoopbackClient::receiveExactly(std::size_t length)
{
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < length) {
        // Never asks for more than is missing, so later bytes stay in the socket for the next
        // call. For 70000 bytes the first request is 65536 and, if that is filled, the next is
        // 4464.
        const std::size_t want = std::min(sizeof buffer, length - bytes.size());
        const ssize_t got = ::recv(fd_, buffer, want, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

LoopbackListener::LoopbackListener(int backlog)
{
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at zero, which makes bind pick a free one; getsockname below reads it back.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(fd_, backlog);
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string patternBytes(std::size_t length, unsigned seed)
{
    std::string bytes(length, '\0');
    // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on every run. The
    // added 1 makes seed 0 start from 1.
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string closeFirstReply(std::size_t length)
{
    std::string bytes(length, '\0');
    // 251 does not divide the usual power-of-two buffer sizes, so a lost or repeated block shows:
    // byte 65536 is 25, not 0.
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

} // namespace relaytest
