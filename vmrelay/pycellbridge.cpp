#include "pycellbridge.h"

#include "relayconstants.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace vmrelay {

std::shared_ptr<PyCellBridge> PyCellBridge::initWithTcp(VmPlatform& platform, TcpConnectionPtr tcp,
                                                        GuestConnectionPtr vsock,
                                                        std::function<void(PyCellBridge*)> onClosed)
{
    return std::shared_ptr<PyCellBridge>(
        new PyCellBridge(platform, std::move(tcp), std::move(vsock), std::move(onClosed)));
}

PyCellBridge::PyCellBridge(VmPlatform& platform, TcpConnectionPtr tcp, GuestConnectionPtr vsock,
                           std::function<void(PyCellBridge*)> onClosed)
    : platform_(platform),
      q_(platform.createSerialQueue(kBridgeQueueLabel)),
      fd_(vsock->fileDescriptor()),
      tcp_(std::move(tcp)),
      vsock_(std::move(vsock)),
      onClosed_(std::move(onClosed))
{
}

PyCellBridge::~PyCellBridge()
{
    if (readSource_)
        readSource_->cancel();
}

void PyCellBridge::start()
{
    std::weak_ptr<PyCellBridge> weak = weak_from_this();
    tcp_->setQueue(q_);
    tcp_->setStateHandler([weak](ConnectionState state) {
        auto self = weak.lock();
        if (self && (state == ConnectionState::Failed || state == ConnectionState::Cancelled))
            self->closeBoth();
    });
    tcp_->start();
    pumpTcpToVsock();
    pumpVsockToTcp();
}

void PyCellBridge::pumpTcpToVsock()
{
    std::weak_ptr<PyCellBridge> weak = weak_from_this();
    tcp_->receive(kMinimumReceive, kMaximumReceive,
                  [weak](Content content, bool isComplete, std::optional<VmError> error) {
                      if (auto self = weak.lock())
                          self->onTcpReceived(content, isComplete, error);
                  });
}

void PyCellBridge::onTcpReceived(const Content& content, bool isComplete, const std::optional<VmError>& error)
{
    if (closed_)
        return;
    if (error) {
        closeBoth();
        return;
    }
    for (const Content::Region& region : content.regions()) {
        if (!writeAllToVsock(region.data, region.size)) {
            closeBoth();
            return;
        }
    }
    if (isComplete) {
        // The client has finished sending: the guest reads end of input and
        // may still answer on the other direction.
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_WR);
        return;
    }
    pumpTcpToVsock();
}

bool PyCellBridge::writeAllToVsock(const char* bytes, std::size_t length)
{
    while (length > 0) {
        if (closed_)
            return false;
        const ssize_t written = ::write(fd_, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (!waitUntilGuestWritable())
            return false;
    }
    return true;
}

// Waits in poll rather than spinning; a guest that takes nothing for the whole
// wait ends the bridge.
bool PyCellBridge::waitUntilGuestWritable()
{
    struct pollfd watch = {fd_, POLLOUT, 0};
    const int ready = ::poll(&watch, 1, kGuestWriteWaitMs);
    if (ready < 0 && errno == EINTR)
        return true; // the caller tries the write again
    if (ready <= 0)
        return false;
    return (watch.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

void PyCellBridge::pumpVsockToTcp()
{
    if (fd_ < 0)
        return;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    readBuffer_.resize(kGuestReadSize);
    readSource_ = platform_.createReadSource(fd_, q_);
    std::weak_ptr<PyCellBridge> weak = weak_from_this();
    readSource_->setEventHandler([weak] {
        if (auto self = weak.lock())
            self->onGuestReadable();
    });
    readSource_->resume();
}

void PyCellBridge::onGuestReadable()
{
    if (closed_)
        return;
    for (;;) {
        if (bytesInFlight_ >= kMaximumBytesInFlight) {
            // The client is behind: leave the rest in the guest socket (which
            // then slows the guest down) until its connection takes more.
            guestReadsPaused_ = true;
            readSource_->suspend();
            return;
        }
        const ssize_t got = ::read(fd_, readBuffer_.data(), readBuffer_.size());
        if (got > 0) {
            sendToClient(readBuffer_.data(), static_cast<std::size_t>(got));
            if (closed_)
                return;
            continue;
        }
        if (got == 0) {
            // The guest closed its side: end the client's stream after
            // everything sent before, then close. Nothing more to read.
            readSource_->cancel();
            std::weak_ptr<PyCellBridge> weak = weak_from_this();
            tcp_->send(Content(), true, [weak](std::optional<VmError>) {
                if (auto self = weak.lock())
                    self->closeBoth();
            });
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            closeBoth();
        return;
    }
}

void PyCellBridge::sendToClient(const char* bytes, std::size_t length)
{
    std::unique_ptr<char[]> block(new (std::nothrow) char[length]);
    if (!block) {
        closeBoth();
        return;
    }
    std::memcpy(block.get(), bytes, length);
    bytesInFlight_ += length;
    std::weak_ptr<PyCellBridge> weak = weak_from_this();
    tcp_->send(Content::fromBlock(std::move(block), length), false, [weak, length](std::optional<VmError> error) {
        if (auto self = weak.lock())
            self->onClientTookBytes(length, error);
    });
}

void PyCellBridge::onClientTookBytes(std::size_t length, const std::optional<VmError>& error)
{
    bytesInFlight_ -= length;
    if (error) {
        closeBoth();
        return;
    }
    if (guestReadsPaused_ && !closed_ && bytesInFlight_ < kMaximumBytesInFlight) {
        guestReadsPaused_ = false;
        readSource_->resume();
    }
}

void PyCellBridge::closeBoth()
{
    if (closed_.exchange(true))
        return;
    if (readSource_) {
        readSource_->cancel();
        readSource_.reset();
    }
    tcp_->cancel();
    vsock_->close();
    if (onClosed_)
        onClosed_(this);
}

} // namespace vmrelay
