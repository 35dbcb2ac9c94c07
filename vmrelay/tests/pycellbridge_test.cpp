// The bridge driven through a recording TCP connection on one side and a
// socket pair standing for the guest connection on the other.
#include "pycellbridge.h"

#include "loopbackclient.h"
#include "relayconstants.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <mutex>
#include <thread>

using namespace vmrelay;
using relaytest::waitUntil;

namespace {

// Records every request of the bridge; the test decides what the client sends
// and when the client takes the bytes sent to it.
class RecordingTcp : public TcpConnection {
public:
    // One call of send, kept apart from the others so a test can see which one carried the end of
    // the stream.
    struct Sent {
        std::string bytes;
        bool isComplete;
    };

    void setQueue(WorkQueuePtr queue) override { queue_ = std::move(queue); }
    void setStateHandler(std::function<void(ConnectionState)> handler) override { stateHandler_ = std::move(handler); }
    void start() override { started_ = true; }
    // Only stores the request; deliver answers it later. There is one slot, so a second receive
    // before that would replace the first completion.
    void receive(std::size_t minimum, std::size_t maximum, ReceiveCompletion completion) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.emplace_back(minimum, maximum);
        pendingReceive_ = std::move(completion);
    }
    void send(Content content, bool isComplete, SendCompletion completion) override
    {
        // Copied out region by region, so the record stands by itself whatever becomes of the
        // content afterwards.
        std::string bytes;
        for (const Content::Region& region : content.regions())
            bytes.append(region.data, region.size);
        std::lock_guard<std::mutex> lock(mutex_);
        sent_.push_back(Sent{std::move(bytes), isComplete});
        // A held completion looks to the bridge like a client that takes nothing. Otherwise
        // success is posted to the queue, so the completion does not run inside the bridge's own
        // call of send.
        if (holdSends_)
            heldCompletions_.push_back(std::move(completion));
        else
            queue_->async([completion = std::move(completion)] { completion(std::nullopt); });
    }
    void cancel() override
    {
        ++cancels_;
        // Each cancel reports Cancelled through the queue, whether the bridge or the test called
        // it. The handler is copied into the task, which therefore does not need this object to be
        // alive.
        auto handler = stateHandler_;
        queue_->async([handler] { handler(ConnectionState::Cancelled); });
    }

    // Waits for the bridge to ask for the client's next bytes; gives the most
    // it asked for (0 when it never asked).
    std::size_t awaitReceive()
    {
        // The lock is taken anew for each check, so receive can get in and store its completion
        // between two of them.
        const bool asked = waitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            return pendingReceive_ != nullptr;
        });
        std::lock_guard<std::mutex> lock(mutex_);
        // The last request belongs to the pending completion, because receive stores both under
        // one lock.
        return asked ? requests_.back().second : 0;
    }

    // The client sends `bytes` (and, with isComplete, then finishes sending).
    bool deliver(std::string bytes, bool isComplete, std::optional<VmError> error = std::nullopt)
    {
        ReceiveCompletion completion;
        // Waits for the bridge to ask first; false means it never did and nothing was delivered.
        if (awaitReceive() == 0)
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Taken out and cleared, so one receive is answered once and the next awaitReceive
            // waits for a new request.
            completion = std::move(pendingReceive_);
            pendingReceive_ = nullptr;
        }
        const std::size_t size = bytes.size();
        std::unique_ptr<char[]> block(new char[size]);
        std::copy(bytes.begin(), bytes.end(), block.get());
        // With no bytes the content is left empty, which allows an end of stream or an error to be
        // delivered by itself.
        Content content = size ? Content::fromBlock(std::move(block), size) : Content();
        queue_->async([completion, content, isComplete, error] { completion(content, isComplete, error); });
        return true;
    }
    void holdSends(bool hold) { holdSends_ = hold; }
    // The client takes everything sent so far; `error` fails the sends instead.
    void releaseHeldSends(std::optional<VmError> error = std::nullopt)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Posted in the order of the sends and not called here: mutex_ is held, and a completion
        // that led to another send or receive would lock it again.
        for (auto& completion : heldCompletions_)
            queue_->async([completion = std::move(completion), error] { completion(error); });
        heldCompletions_.clear();
    }
    std::vector<Sent> sent()
    {
        // Returns a copy, since the queue may add further sends while the test looks at the
        // result.
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
    std::string sentBytes()
    {
        std::string all;
        for (const Sent& piece : sent())
            all += piece.bytes;
        return all;
    }
    std::vector<std::pair<std::size_t, std::size_t>> requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    int cancels() const { return cancels_; }
    bool started() const { return started_; }

private:
    // Guards the requests, the pending receive, the sends and the held completions. queue_ and
    // stateHandler_ are used without it, so they must be set before the first send, deliver or
    // cancel that needs them.
    std::mutex mutex_;
    WorkQueuePtr queue_;
    std::function<void(ConnectionState)> stateHandler_;
    std::atomic<bool> started_{false};
    std::atomic<bool> holdSends_{false};
    std::atomic<int> cancels_{0};
    std::vector<std::pair<std::size_t, std::size_t>> requests_;
    ReceiveCompletion pendingReceive_;
    std::vector<Sent> sent_;
    std::deque<SendCompletion> heldCompletions_;
};

// What happened to the guest connection's descriptor, in order.
class DescriptorLog {
public:
    // Called from the source cancel handlers and from the guest connection's close; the lock makes
    // the order of arrival the order of the list.
    void add(std::string event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
    }
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> events_;
};

// A source of the stand-in platform that notes when its cancel handler runs.
class NotingSource : public DescriptorSource {
public:
    NotingSource(std::shared_ptr<DescriptorSource> source, std::string name, std::shared_ptr<DescriptorLog> log)
        : source_(std::move(source)), name_(std::move(name)), log_(std::move(log))
    {
    }
    void setEventHandler(Task handler) override { source_->setEventHandler(std::move(handler)); }
    void setCancelHandler(Task handler) override
    {
        // Notes the event before running the bridge's handler, so a close made by that handler is
        // listed after it. Log and name are captured by value, so the task does not depend on this
        // wrapper still existing.
        source_->setCancelHandler([log = log_, name = name_, handler = std::move(handler)] {
            log->add(name + " cancel handler");
            handler();
        });
    }
    void resume() override { source_->resume(); }
    void suspend() override { source_->suspend(); }
    void cancel() override { source_->cancel(); }

private:
    std::shared_ptr<DescriptorSource> source_;
    std::string name_;
    std::shared_ptr<DescriptorLog> log_;
};

// The stand-in platform, its descriptor sources noting their cancel handlers.
class NotingPlatform : public VmPlatform {
public:
    explicit NotingPlatform(std::shared_ptr<DescriptorLog> log) : log_(std::move(log)) {}
    WorkQueuePtr createSerialQueue(const std::string& label) override { return platform_->createSerialQueue(label); }
    WorkQueuePtr mainQueue() override { return platform_->mainQueue(); }
    void runMainLoop(std::chrono::milliseconds slice) override { platform_->runMainLoop(slice); }
    std::shared_ptr<Semaphore> createSemaphore() override { return platform_->createSemaphore(); }
    std::shared_ptr<DescriptorSource> createReadSource(int fd, WorkQueuePtr queue) override
    {
        // The bridge gets the wrapper in place of the real source. This and createWriteSource are
        // the only calls that are changed; the others pass straight to the wrapped platform.
        return std::make_shared<NotingSource>(platform_->createReadSource(fd, std::move(queue)), "read source", log_);
    }
    std::shared_ptr<DescriptorSource> createWriteSource(int fd, WorkQueuePtr queue) override
    {
        return std::make_shared<NotingSource>(platform_->createWriteSource(fd, std::move(queue)), "write source",
                                              log_);
    }
    std::shared_ptr<TcpListener> createListener(const std::string& host, std::uint16_t port, VmError* error) override
    {
        return platform_->createListener(host, port, error);
    }
    VmLimits limits() const override { return platform_->limits(); }
    std::unique_ptr<VirtualMachine> createMachine(const VmDescription& description, WorkQueuePtr queue,
                                                  StopNotification onStop, VmError* error) override
    {
        return platform_->createMachine(description, std::move(queue), std::move(onStop), error);
    }

private:
    std::unique_ptr<VmPlatform> platform_ = createVmPlatform();
    std::shared_ptr<DescriptorLog> log_;
};

// Owns the bridge's end of the socket pair. close may be called repeatedly: only the call that
// finds an open descriptor is logged and counted.
class PairGuestConnection : public GuestConnection {
public:
    PairGuestConnection(int fd, std::shared_ptr<DescriptorLog> log) : fd_(fd), log_(std::move(log)) {}
    ~PairGuestConnection() override { close(); }
    int fileDescriptor() const override { return fd_; }
    void close() override
    {
        if (fd_ >= 0) {
            // Logged before the count rises, because expectGuestClosedOnceUnwatched waits for the
            // count and then reads the log at once.
            log_->add("guest connection closed");
            ++closes_;
            ::close(fd_);
        }
        // Makes the destructor's close do nothing after an explicit one.
        fd_ = -1;
    }
    int closes() const { return closes_; }

private:
    std::atomic<int> fd_;
    std::shared_ptr<DescriptorLog> log_;
    std::atomic<int> closes_{0};
};

std::string readToEnd(int fd)
{
    std::string all;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // An error or the receive limit also ends the reading, so a stalled bridge shows up as a
        // short result or a late return, not as a hang.
        if (got <= 0)
            return all;
        all.append(buffer, static_cast<std::size_t>(got));
    }
}

class PyCellBridgeTest : public ::testing::Test {
protected:
    // A write to a socket whose other end is closed then fails with EPIPE instead of ending the
    // test program.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    void SetUp() override
    {
        int pair[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        guest_ = pair[1];
        // Bounds each read of the guest's end to 10 seconds.
        timeval limit = {10, 0};
        ::setsockopt(guest_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        tcp_ = std::make_shared<RecordingTcp>();
        descriptorLog_ = std::make_shared<DescriptorLog>();
        // The platform and the guest connection share one log, which is what lets a test compare
        // the order of source cancels and the close.
        platform_ = std::make_unique<NotingPlatform>(descriptorLog_);
        vsock_ = std::make_shared<PairGuestConnection>(pair[0], descriptorLog_);
        bridge_ = PyCellBridge::initWithTcp(*platform_, tcp_, vsock_, [this](PyCellBridge*) { ++closedNotices_; });
        bridge_->start();
        // Tests begin only after the bridge has started the client connection.
        ASSERT_TRUE(waitUntil([&] { return tcp_->started(); }));
    }
    void TearDown() override
    {
        // The bridge is let go before the guest's end is closed, so this close is not what ends a
        // test's still open bridge while the fixture holds it.
        bridge_.reset();
        ::close(guest_);
    }

    // Closed once, and only after both sources watching its descriptor have
    // finished: the platform may watch it until their cancel handlers ran.
    void expectGuestClosedOnceUnwatched()
    {
        // Compares the whole list, so a missing or repeated cancel handler, or a close that came
        // too early, fails. The read source's handler is expected first.
        ASSERT_TRUE(waitUntil([&] { return vsock_->closes() == 1; }));
        EXPECT_EQ(descriptorLog_->events(), (std::vector<std::string>{"read source cancel handler",
                                                                      "write source cancel handler",
                                                                      "guest connection closed"}));
    }

    std::shared_ptr<DescriptorLog> descriptorLog_;
    std::unique_ptr<VmPlatform> platform_;
    std::shared_ptr<RecordingTcp> tcp_;
    std::shared_ptr<PairGuestConnection> vsock_;
    std::shared_ptr<PyCellBridge> bridge_;
    // Raised by the bridge's closed callback while the test thread polls it, hence atomic.
    std::atomic<int> closedNotices_{0};
    int guest_ = -1; // the guest's end of the connection
};

// A thread plays the client and offers no more than each receive asked for, while the test thread
// reads as the guest. Reading at the same time matters: 300000 bytes need not fit in the socket's
// buffer, and a guest that waited for the client to end could stall both.
TEST_F(PyCellBridgeTest, ClientBytesReachTheGuestInOrderThroughBoundedReceives)
{
    const std::string payload = relaytest::patternBytes(300000, 1);
    // Plain variables, as only the client thread uses them until the join.
    std::size_t offset = 0;
    int pieces = 0;
    std::thread client([&] {
        while (offset < payload.size()) {
            // Zero means the bridge asked for nothing within the wait; the thread then gives up,
            // and the comparison below fails.
            const std::size_t piece = std::min(payload.size() - offset, tcp_->awaitReceive());
            if (piece == 0 || !tcp_->deliver(payload.substr(offset, piece), false))
                return;
            offset += piece;
            ++pieces;
        }
    });
    std::string atGuest;
    char buffer[65536];
    while (atGuest.size() < payload.size()) {
        const ssize_t got = ::read(guest_, buffer, sizeof buffer);
        if (got <= 0)
            break;
        atGuest.append(buffer, static_cast<std::size_t>(got));
    }
    client.join();
    EXPECT_TRUE(atGuest == payload) << "guest got " << atGuest.size() << " bytes, not the client's in order";
    // More than one piece shows that the payload did not pass in a single receive.
    EXPECT_GE(pieces, 2);
    const auto requests = tcp_->requests();
    for (const auto& [minimum, maximum] : requests) {
        EXPECT_EQ(minimum, kMinimumReceive);
        EXPECT_EQ(maximum, kMaximumReceive);
    }
}

// Checks a half-closed connection: the client's end of stream must reach the guest while the way
// back stays open for the reply.
TEST_F(PyCellBridgeTest, ClientFinishingEndsGuestInputAndTheReplyStillArrives)
{
    ASSERT_TRUE(tcp_->deliver("request", true));
    EXPECT_EQ(readToEnd(guest_), "request"); // end of input after the request
    // Taken once the guest has seen the end of its input; a larger count at the end of the test
    // would mean the bridge asked a finished client for more.
    const std::size_t requestsAfterFinish = tcp_->requests().size();

    const std::string reply = relaytest::patternBytes(200000, 2);
    // The socket blocks, so a reply larger than its buffer is written in full only if the bridge
    // keeps reading it.
    ASSERT_EQ(::write(guest_, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    ::shutdown(guest_, SHUT_WR);

    ASSERT_TRUE(waitUntil([&] { return closedNotices_ == 1; }));
    const auto sent = tcp_->sent();
    ASSERT_FALSE(sent.empty());
    // The end travels as a send of its own, with no bytes, after the reply.
    EXPECT_TRUE(sent.back().isComplete && sent.back().bytes.empty()) << "the last send ends the client's stream";
    EXPECT_TRUE(tcp_->sentBytes() == reply);
    EXPECT_EQ(tcp_->requests().size(), requestsAfterFinish) << "no receive after the client finished";
    EXPECT_EQ(tcp_->cancels(), 1);
    expectGuestClosedOnceUnwatched();
}

TEST_F(PyCellBridgeTest, GuestIsReadNoFasterThanTheClientTakesIt)
{
    tcp_->holdSends(true);
    // Six times the bound, so an unbounded bridge would clearly overrun it. The writer needs its
    // own thread because its writes block once the bridge stops reading.
    const std::string flood = relaytest::patternBytes(6 * kMaximumBytesInFlight, 3);
    std::thread guestWriter([&] {
        std::size_t offset = 0;
        while (offset < flood.size()) {
            const ssize_t put = ::write(guest_, flood.data() + offset, flood.size() - offset);
            if (put <= 0)
                return;
            offset += static_cast<std::size_t>(put);
        }
    });
    // With the client taking nothing, the bridge stops at its bound.
    ASSERT_TRUE(waitUntil([&] { return tcp_->sentBytes().size() >= kMaximumBytesInFlight; }));
    // Leaves time for a bridge that ignores the bound to read on and be caught below.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The allowance is one read: with one byte less than the bound in flight, a further full read
    // ends at the bound plus kGuestReadSize minus 1.
    EXPECT_LT(tcp_->sentBytes().size(), kMaximumBytesInFlight + kGuestReadSize);

    // As the client takes what was sent, the rest follows, in order.
    while (tcp_->sentBytes().size() < flood.size()) {
        // Sends are still being held, so each release frees one batch and the bridge's next sends
        // are held again. Growth beyond `before` shows that completions alone make the reading go
        // on.
        const std::size_t before = tcp_->sentBytes().size();
        tcp_->releaseHeldSends();
        ASSERT_TRUE(waitUntil([&] { return tcp_->sentBytes().size() > before; }));
    }
    guestWriter.join();
    EXPECT_TRUE(tcp_->sentBytes() == flood);
    // The guest has not finished sending, so catching up must not be taken for the end of the
    // connection.
    EXPECT_FALSE(bridge_->closed());
}

// Runs each failure on a fresh bridge and expects the same outcome: one notice, one close of the
// guest connection, and nothing forwarded to the guest.
TEST_F(PyCellBridgeTest, EachFailureClosesBothSidesOnce)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    const VmError reset{"NSPOSIXErrorDomain", ECONNRESET, "Connection reset by peer"};
    const Case cases[] = {
        {"client receive error", [&] { tcp_->deliver("lost", false, reset); }},
        {"send to the client fails",
         [&] {
             // Must be set before the guest writes; otherwise the send would complete with success
             // and there would be no completion left to fail.
             tcp_->holdSends(true);
             ASSERT_EQ(::write(guest_, "x", 1), 1);
             ASSERT_TRUE(waitUntil([&] { return !tcp_->sent().empty(); }));
             tcp_->releaseHeldSends(reset);
         }},
        {"client connection cancelled", [&] { tcp_->cancel(); }},
    };
    // Each row also ends in the state change that the bridge's own cancel
    // causes, which calls closeBoth a second time: it must do nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture already set up a bridge, so it is torn down first. The last row's bridge is
        // left to the fixture's own TearDown.
        TearDown();
        closedNotices_ = 0;
        SetUp();
        c.fail();
        // Waits for at least one notice, so a second one is reported by the exact count below and
        // not as a timeout.
        ASSERT_TRUE(waitUntil([&] { return closedNotices_ >= 1; }));
        expectGuestClosedOnceUnwatched();
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // late state changes arrive
        EXPECT_TRUE(bridge_->closed());
        EXPECT_EQ(closedNotices_, 1);
        EXPECT_EQ(vsock_->closes(), 1);
        char byte;
        // Zero is the end of the stream. In the first row, a result of 1 would mean that bytes of
        // the failed receive, "lost", had been passed on.
        EXPECT_EQ(::read(guest_, &byte, 1), 0) << "the guest sees its connection closed, and nothing of a failed receive";
    }
}

} // namespace
