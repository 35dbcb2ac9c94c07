#pragma once

// What the relay needs from the platform: a virtual machine with a console, a
// root disk, shared folders and a guest socket device; loopback TCP listening;
// serial work queues, descriptor sources and semaphores. On macOS the
// Virtualization, Network and dispatch frameworks provide them (macos/); other
// platforms link an implementation of their own. Everything the relay decides
// (options, files, command line, stop rules, the bridge) is built on this.

#include "content.h"
#include "vmerror.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vmrelay {

using Task = std::function<void()>;

// A serial queue: tasks run one after the other, in submission order.
class WorkQueue {
public:
    virtual ~WorkQueue() = default;
    virtual void async(Task task) = 0;
    virtual void asyncAfter(std::chrono::milliseconds delay, Task task) = 0;
    // Runs `task` on the queue and waits for it; never call it from the queue itself.
    virtual void sync(const Task& task) = 0;
};
using WorkQueuePtr = std::shared_ptr<WorkQueue>;

class Semaphore {
public:
    virtual ~Semaphore() = default;
    virtual void signal() = 0;
    virtual void wait() = 0;
    // False when `limit` passed without a signal.
    virtual bool waitFor(std::chrono::milliseconds limit) = 0;
};

// Watches a descriptor and runs its event handler on a queue while it is
// ready: readable (data or end of file waiting) or writable, as created. It
// starts suspended.
class DescriptorSource {
public:
    virtual ~DescriptorSource() = default;
    virtual void setEventHandler(Task handler) = 0;
    // Runs once on the source's queue after cancel(), when no event handler is
    // running any more. The platform may watch the descriptor until then, so
    // only then may it be closed. Set it before cancel().
    virtual void setCancelHandler(Task handler) = 0;
    virtual void resume() = 0;
    virtual void suspend() = 0;
    // No event handler starts after this returns; the descriptor is not closed.
    virtual void cancel() = 0;
};

enum class ConnectionState { Ready, Failed, Cancelled };

// A TCP connection accepted by a listener. Every handler and completion runs on
// the queue given with setQueue, which must be set before start().
class TcpConnection {
public:
    using ReceiveCompletion = std::function<void(Content content, bool isComplete, std::optional<VmError> error)>;
    using SendCompletion = std::function<void(std::optional<VmError> error)>;

    virtual ~TcpConnection() = default;
    virtual void setQueue(WorkQueuePtr queue) = 0;
    virtual void setStateHandler(std::function<void(ConnectionState)> handler) = 0;
    virtual void start() = 0;
    // Delivers between `minimum` and `maximum` bytes; isComplete is set once the
    // peer has finished sending and everything before has been delivered.
    virtual void receive(std::size_t minimum, std::size_t maximum, ReceiveCompletion completion) = 0;
    // Sends in order; with isComplete the peer sees end of stream after these bytes.
    // The completion runs once the bytes have been handed to the network stack.
    virtual void send(Content content, bool isComplete, SendCompletion completion) = 0;
    virtual void cancel() = 0;
};
using TcpConnectionPtr = std::shared_ptr<TcpConnection>;

enum class ListenerState { Ready, Failed, Cancelled };

class TcpListener {
public:
    virtual ~TcpListener() = default;
    virtual void setQueue(WorkQueuePtr queue) = 0;
    virtual void setNewConnectionHandler(std::function<void(TcpConnectionPtr)> handler) = 0;
    virtual void setStateHandler(std::function<void(ListenerState, std::optional<VmError>)> handler) = 0;
    virtual void start() = 0;
    // The port listened on once ready (the one the system chose for port 0).
    virtual std::uint16_t port() const = 0;
    virtual void cancel() = 0;
};

// One connection to a port of the guest's socket device.
class GuestConnection {
public:
    virtual ~GuestConnection() = default;
    virtual int fileDescriptor() const = 0;
    virtual void close() = 0;
};
using GuestConnectionPtr = std::shared_ptr<GuestConnection>;

class GuestSocketDevice {
public:
    using ConnectCompletion = std::function<void(GuestConnectionPtr connection, std::optional<VmError> error)>;
    virtual ~GuestSocketDevice() = default;
    // Called on the machine's queue; the completion runs there too.
    virtual void connectToPort(std::uint32_t port, ConnectCompletion completion) = 0;
};

struct SharedFolder {
    std::string tag;
    std::string path;
    bool readOnly = false;
};

// The machine as the relay configures it. Besides these, the platform adds one
// console device (port 0 a console port), one entropy device, one memory
// balloon and one guest socket device.
struct VmDescription {
    unsigned processorCount = 0;
    std::uint64_t memorySize = 0;
    std::string kernelPath;
    std::string initialRamdiskPath;
    std::string commandLine;
    std::string rootDiskPath;
    bool rootDiskReadOnly = false;
    // Terminal side of the console's pseudo-terminal, used as the port's input
    // and output (the platform keeps a duplicate); -1 leaves the port unattached.
    int consoleTerminalFd = -1;
    std::vector<SharedFolder> sharedFolders; // attached in this order
};

struct VmLimits {
    unsigned minimumProcessorCount = 1;
    unsigned maximumProcessorCount = 1;
    std::uint64_t minimumMemorySize = 0;
};

// Every call is made on the machine's queue; completions and the stop
// notification arrive there.
class VirtualMachine {
public:
    using Completion = std::function<void(std::optional<VmError> error)>;
    virtual ~VirtualMachine() = default;
    virtual void start(Completion completion) = 0;
    virtual void stop(Completion completion) = 0; // forced stop
    virtual bool isRunning() const = 0;
    virtual bool canStop() const = 0;             // running, or still starting
    virtual GuestSocketDevice* socketDevice() = 0; // null when it has none
};

class VmPlatform {
public:
    // Called on the machine's queue when the machine stopped with an error. A
    // guest that powers itself off cleanly is not reported.
    using StopNotification = std::function<void(const VmError& error)>;

    virtual ~VmPlatform() = default;

    virtual WorkQueuePtr createSerialQueue(const std::string& label) = 0;
    virtual WorkQueuePtr mainQueue() = 0;
    // Serves the main queue on the calling (main) thread for at most `slice`.
    virtual void runMainLoop(std::chrono::milliseconds slice) = 0;
    virtual std::shared_ptr<Semaphore> createSemaphore() = 0;
    virtual std::shared_ptr<DescriptorSource> createReadSource(int fd, WorkQueuePtr queue) = 0;
    virtual std::shared_ptr<DescriptorSource> createWriteSource(int fd, WorkQueuePtr queue) = 0;

    // A listener on host:port with local address reuse; null when the platform
    // cannot create one.
    virtual std::shared_ptr<TcpListener> createListener(const std::string& host, std::uint16_t port,
                                                        VmError* error) = 0;

    virtual VmLimits limits() const = 0;
    // Attaches the devices, validates each share tag and then the whole
    // configuration, and creates the machine on `queue`; on refusal returns
    // null with the platform's error.
    virtual std::unique_ptr<VirtualMachine> createMachine(const VmDescription& description, WorkQueuePtr queue,
                                                          StopNotification onStop, VmError* error) = 0;
};

// Provided by the platform implementation linked into the program.
std::unique_ptr<VmPlatform> createVmPlatform();

} // namespace vmrelay
