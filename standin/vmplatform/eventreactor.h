#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace vmstandin {

// One thread that waits for descriptor readiness (epoll) for every stand-in
// source, listener and connection. Interest is one-shot: a watch fires once per
// arm(). Callbacks run on the reactor thread under its lock, so they must only
// hand work to a queue; once remove() has returned, a watch's callback neither
// runs nor will run.
class EventReactor {
public:
    using Callback = std::function<void()>;

    static EventReactor& instance();

    std::uint64_t add(int fd, Callback callback);
    void arm(std::uint64_t watch, std::uint32_t epollEvents);
    void remove(std::uint64_t watch);

private:
    EventReactor();
    void run();

    struct Watch {
        int fd;
        Callback callback;
    };
    int epoll_ = -1;
    std::mutex mutex_;
    std::uint64_t nextWatch_ = 1;
    std::unordered_map<std::uint64_t, Watch> watches_;
};

} // namespace vmstandin
