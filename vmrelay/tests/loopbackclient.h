#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace relaytest {

// A blocking TCP client of 127.0.0.1, with a time limit on every receive and send so a
// broken relay fails a test instead of hanging it.
class LoopbackClient {
public:
    explicit LoopbackClient(std::uint16_t port, std::chrono::milliseconds receiveLimit = std::chrono::seconds(20));
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool sendAll(const std::string& bytes);
    void finishSending(); // shuts down the sending side

    struct Received {
        std::string bytes;
        bool endOfStream = false; // false: an error (errno in `error`) or the time limit
        int error = 0;
    };
    // Reads until end of stream, an error or the time limit.
    Received receiveAll();
    // Reads exactly `length` bytes unless the stream ends or fails first.
    std::string receiveExactly(std::size_t length);

private:
    int fd_ = -1;
};

// A listening socket on 127.0.0.1 at a port the system picks, closed when it goes.
class LoopbackListener {
public:
    explicit LoopbackListener(int backlog = 1);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    int fd() const { return fd_; }
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Deterministic bytes that differ between seeds, to catch reordering and mix-ups.
std::string patternBytes(std::size_t length, unsigned seed);

// What the stand-in guest sends in "close-first" mode: byte i is i % 251.
std::string closeFirstReply(std::size_t length);

} // namespace relaytest
