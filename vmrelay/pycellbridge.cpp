#include "pycellbridge.h"

#include "relayconstants.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace vmrelay {

using Clock = std::chrono::steady_clock;

// The platform may watch the guest connection's descriptor until a source's
// cancel handler has run; closed earlier, a source could end up watching a
// closed or reused descriptor. So the connection is closed by whichever comes
// last: closeBoth, or the last cancel handler. Touched on the bridge's queue
// only, and kept by those handlers, so it outlives the bridge if need be.
struct PyCellBridge::GuestSide {
    GuestConnectionPtr connection;
    int watchingSources = 0;
    bool closeWanted = false;

    void closeWhenUnwatched()
    {
        if (closeWanted && watchingSources == 0)
            connection->close();
    }
};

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
      guest_(std::make_shared<GuestSide>(GuestSide{std::move(vsock)})),
      onClosed_(std::move(onClosed))
{
}

PyCellBridge::~PyCellBridge()
{
    for (const auto& source : {readSource_, writeSource_}) {
        if (source)
            source->cancel();
    }
}

const GuestConnectionPtr& PyCellBridge::vsock() const
{
    return guest_->connection;
}

void PyCellBridge::start()
{
    q_->async([self = shared_from_this()] { self->startOnQueue(); });
}

void PyCellBridge::startOnQueue()
{
    std::weak_ptr<PyCellBridge> weak = weak_from_this();
    tcp_->setQueue(q_);
    tcp_->setStateHandler([weak](ConnectionState state) {
        auto self = weak.lock();
        if (self && (state == ConnectionState::Failed || state == ConnectionState::Cancelled))
            self->closeBoth();
    });
    tcp_->start();
    pumpVsockToTcp();
    pumpTcpToVsock();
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
        closeBoth(); // what came with the error is dropped
        return;
    }
    pending_ = content;
    pendingRegion_ = 0;
    pendingOffset_ = 0;
    clientFinished_ = isComplete;
    lastWriteProgress_ = Clock::now();
    continueWriting();
}

void PyCellBridge::continueWriting()
{
    switch (writeAllToVsock()) {
    case WriteResult::Failed:
        closeBoth();
        return;
    case WriteResult::WouldBlock:
        writeSource_->resume();
        watchForStall();
        return;
    case WriteResult::Done:
        break;
    }
    pending_ = Content();
    if (clientFinished_) {
        // The client has finished sending: the guest reads end of input and
        // may still answer on the other direction. No further receive.
        if (fd_ >= 0)
            ::shutdown(fd_, SHUT_WR);
        return;
    }
    pumpTcpToVsock();
}

PyCellBridge::WriteResult PyCellBridge::writeAllToVsock()
{
    const std::vector<Content::Region>& regions = pending_.regions();
    while (pendingRegion_ < regions.size()) {
        if (closed_)
            return WriteResult::Failed;
        const Content::Region& region = regions[pendingRegion_];
        if (pendingOffset_ == region.size) {
            ++pendingRegion_;
            pendingOffset_ = 0;
            continue;
        }
        const ssize_t written = ::write(fd_, region.data + pendingOffset_, region.size - pendingOffset_);
        if (written > 0) {
            pendingOffset_ += static_cast<std::size_t>(written);
            lastWriteProgress_ = Clock::now();
            continue;
        }
        if (written == 0)
            return WriteResult::Failed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return WriteResult::WouldBlock;
        return WriteResult::Failed;
    }
    return WriteResult::Done;
}

// A guest that takes nothing of a pending write for the whole wait ends the bridge.
void PyCellBridge::watchForStall()
{
    if (stallCheckScheduled_)
        return;
    const auto wait = std::chrono::milliseconds(kGuestWriteWaitMs);
    const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastWriteProgress_);
    stallCheckScheduled_ = true;
    std::weak_ptr<PyCellBridge> weak = weak_from_this();
    q_->asyncAfter(std::max(wait - idle, std::chrono::milliseconds(1)), [weak, wait] {
        auto self = weak.lock();
        if (!self)
            return;
        self->stallCheckScheduled_ = false;
        if (self->closed_ || self->pendingRegion_ >= self->pending_.regions().size())
            return; // nothing waiting any more
        if (Clock::now() - self->lastWriteProgress_ >= wait)
            self->closeBoth();
        else
            self->watchForStall();
    });
}

void PyCellBridge::pumpVsockToTcp()
{
    if (fd_ < 0)
        return;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    std::weak_ptr<PyCellBridge> weak = weak_from_this();
    writeSource_ = watchGuest(platform_.createWriteSource(fd_, q_));
    writeSource_->setEventHandler([weak] {
        auto self = weak.lock();
        if (!self || self->closed_)
            return;
        self->writeSource_->suspend();
        self->continueWriting();
    });
    readSource_ = watchGuest(platform_.createReadSource(fd_, q_));
    readSource_->setEventHandler([weak] {
        if (auto self = weak.lock())
            self->onGuestReadable();
    });
    readSource_->resume();
}

std::shared_ptr<DescriptorSource> PyCellBridge::watchGuest(std::shared_ptr<DescriptorSource> source)
{
    ++guest_->watchingSources;
    source->setCancelHandler([guest = guest_] {
        --guest->watchingSources;
        guest->closeWhenUnwatched();
    });
    return source;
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
        if (!readBlock_)
            readBlock_.reset(new (std::nothrow) char[kGuestReadSize]);
        if (!readBlock_) {
            closeBoth();
            return;
        }
        const ssize_t got = ::read(fd_, readBlock_.get(), kGuestReadSize);
        if (got > 0) {
            sendToClient(static_cast<std::size_t>(got));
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

// The bytes were read straight into the block that goes to the client. A
// read that filled less than half of it is copied into a block of its own
// size instead, so the memory held stays within twice the bytes in flight.
void PyCellBridge::sendToClient(std::size_t length)
{
    std::unique_ptr<char[]> block;
    if (length >= kGuestReadSize / 2) {
        block = std::move(readBlock_);
    } else {
        block.reset(new (std::nothrow) char[length]);
        if (!block) {
            closeBoth();
            return;
        }
        std::memcpy(block.get(), readBlock_.get(), length);
    }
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
    for (auto* source : {&readSource_, &writeSource_}) {
        if (*source) {
            (*source)->cancel();
            source->reset();
        }
    }
    tcp_->cancel();
    guest_->closeWanted = true;
    guest_->closeWhenUnwatched();
    if (onClosed_)
        onClosed_(this);
}

} // namespace vmrelay
