/*
 * Opens the console log and copies console output into it as it arrives. The recorder makes the
 * console descriptor non-blocking, and a read source on a serial queue of its own calls drain,
 * which passes each piece to append. The recorder never closes the console descriptor: its owner
 * must keep it open until the recorder's destructor has returned.
 */
#include "consolelog.h"

#include "relayconstants.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vmrelay {

std::string consoleLogPath(long long pid)
{
    return "/tmp/vmrelay-console-" + std::to_string(pid) + ".log";
}

UniqueFd openConsoleLog(const std::string& path, std::string* why)
{
    // O_NONBLOCK keeps a planted FIFO from blocking the open; it is refused below.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!fd) {
        *why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
        return {};
    }
    // The checks look at the open descriptor, not the path, so they describe the very file that
    // will be written even if the name is replaced meanwhile.
    struct stat info;
    if (::fstat(fd.get(), &info) != 0) {
        *why = std::strerror(errno);
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        *why = "it is not a regular file";
        return {};
    }
    if (info.st_uid != ::geteuid()) {
        *why = "it belongs to another user";
        return {};
    }
    if (info.st_nlink != 1) {
        *why = "it has other names (hard links)";
        return {};
    }
    // Emptying waits until every check has passed, which is why the open has no O_TRUNC: a refused
    // file keeps its contents. F_SETFL then takes O_NONBLOCK off again, as only the open needed
    // it.
    if (::ftruncate(fd.get(), 0) != 0 || ::fcntl(fd.get(), F_SETFL, O_WRONLY) != 0) {
        *why = std::strerror(errno);
        return {};
    }
    return fd;
}

struct ConsoleRecorder::State {
    int master = -1;
    UniqueFd log;
    std::shared_ptr<DescriptorSource> source;

    // Relies on the descriptor being non-blocking: the loop ends when a read finds nothing left,
    // where a blocking read would hold the queue and the destructor waiting on it.
    void drain()
    {
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0) {
                append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            // End of file, or EIO once no terminal side is open: nothing more will come.
            source->cancel();
            return;
        }
    }

    void append(const char* bytes, std::size_t length)
    {
        // A write may take only part of the bytes: if 300 of 1000 are taken, the next round starts
        // 300 further on with 700 left.
        while (log && length > 0) {
            const ssize_t put = ::write(log.get(), bytes, length);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                log.reset(); // a full disk ends the log, not the relay
                return;
            }
            bytes += put;
            length -= static_cast<std::size_t>(put);
        }
    }
};

ConsoleRecorder::ConsoleRecorder(VmPlatform& platform, int consoleMaster, UniqueFd logFile)
    : queue_(platform.createSerialQueue(kConsoleQueueLabel)), state_(std::make_shared<State>())
{
    state_->master = consoleMaster;
    state_->log = std::move(logFile);
    const int flags = ::fcntl(consoleMaster, F_GETFL);
    if (flags >= 0)
        ::fcntl(consoleMaster, F_SETFL, flags | O_NONBLOCK);
    state_->source = platform.createReadSource(consoleMaster, queue_);
    // The state owns the source, so a handler holding the state strongly would close a cycle that
    // keeps both alive.
    std::weak_ptr<State> weak = state_;
    state_->source->setEventHandler([weak] {
        if (auto state = weak.lock())
            state->drain();
    });
    state_->source->resume();
}

ConsoleRecorder::~ConsoleRecorder()
{
    state_->source->cancel();
    // A batch being copied finishes first: the descriptor is closed after this.
    queue_->sync([] {});
}

} // namespace vmrelay
