/*
 * Boots a guest machine from a directory of boot files and relays loopback TCP connections to a
 * vsock port inside it. Configuring creates the machine, starting fetches its socket device, and
 * listening accepts connections; one accepted before that device is known is cancelled. Each
 * accepted connection hops from the main queue to the machine's queue for the vsock connect, then
 * back to the main queue, where a bridge joins both ends. Callbacks that may outlive the runner
 * hold weak references, and a stopped machine or failed listener raises the global stop flag.
 */
#include "vmrelayrunner.h"

#include "bootfiles.h"
#include "relaylog.h"
#include "stopsignal.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef __APPLE__
#include <util.h>
#else
#include <pty.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vmrelay {

namespace {

// Keeps programs this process may exec from inheriting the descriptor. The existing flags are read
// first so that only the close-on-exec bit changes; if they cannot be read, the descriptor is left
// as it is.
void setCloseOnExec(int fd)
{
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0)
        ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// The returned pointer borrows from the optional's string, so use it before that error goes away.
// The "?" covers a connect that yields neither a connection nor an error.
const char* describe(const std::optional<VmError>& error)
{
    return error ? error->description.c_str() : "?";
}

} // namespace

std::shared_ptr<VmrelayRunner> VmrelayRunner::create(VmPlatform& platform, std::chrono::milliseconds startLimit)
{
    // The constructor is private, so make_shared cannot reach it. Shared ownership is required
    // because the callbacks rely on weak_from_this and shared_from_this.
    return std::shared_ptr<VmrelayRunner>(new VmrelayRunner(platform, startLimit));
}

VmrelayRunner::VmrelayRunner(VmPlatform& platform, std::chrono::milliseconds startLimit)
    : platform_(platform), startLimit_(startLimit), vmQueue_(platform.createSerialQueue(kMachineQueueLabel))
{
}

VmrelayRunner::~VmrelayRunner()
{
    if (listener_)
        listener_->cancel();
    // The machine is only touched on its queue, its release included.
    if (vm_)
        vmQueue_->async([vm = std::shared_ptr<VirtualMachine>(std::move(vm_))] {});
}

// Checks every path before creating anything, so errors 1 and 2 leave the runner unchanged. Must
// succeed before startWithError, which uses vm_ without a null check.
bool VmrelayRunner::configureWithImageDir(const std::string& imageDir, const std::string& synopsysDir,
                                          const std::string& scriptsDir, const std::string& /*cacheDir*/,
                                          VmError* error)
{
    const std::optional<BootFiles> boot = findBootFiles(imageDir);
    if (!boot) {
        setError(error, relayError(1, "image-dir missing vmlinuz/initrd/rootfs.img"));
        return false;
    }
    if (!pathExists(synopsysDir) || !pathExists(scriptsDir)) {
        setError(error, relayError(2, "synopsys-dir or scripts-dir missing"));
        return false;
    }

    const VmLimits limits = platform_.limits();
    VmDescription description;
    description.processorCount = chooseProcessorCount(limits);
    description.memorySize = chooseMemorySize(limits);
    description.kernelPath = boot->kernel;
    description.initialRamdiskPath = boot->initialRamdisk;
    description.commandLine = kKernelCommandLine;
    description.rootDiskPath = boot->rootDisk;
    description.rootDiskReadOnly = false;
    description.sharedFolders = {{kSynopsysShareTag, synopsysDir, false}, {kScriptsShareTag, scriptsDir, false}};

    // Holds the slave end until this method returns, so it stays open throughout createMachine.
    // The master end lives on in the runner for the recorder.
    UniqueFd terminal;
    int master = -1;
    int slave = -1;
    // Losing the console is not fatal: the failure is printed and the machine is created without a
    // terminal descriptor.
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        relayPrint("openpty failed: %s\n", std::strerror(errno));
    } else {
        setCloseOnExec(master);
        setCloseOnExec(slave);
        consoleMaster_.reset(master);
        terminal.reset(slave);
        description.consoleTerminalFd = terminal.get();
        recordConsole();
    }

    // The runner owns the machine, so a strong reference in the machine's stop handler could keep
    // both alive forever.
    std::weak_ptr<VmrelayRunner> weak = weak_from_this();
    vm_ = platform_.createMachine(description, vmQueue_,
                                  [weak](const VmError& stopError) {
                                      if (auto self = weak.lock())
                                          self->virtualMachineDidStopWithError(stopError);
                                  },
                                  error);
    return vm_ != nullptr;
}

// Needs consoleMaster_ to be set already, as the recorder borrows that descriptor without owning
// it. The recorder is created even when the log cannot be opened, and then receives an empty log
// descriptor.
void VmrelayRunner::recordConsole()
{
    const std::string path = consoleLogPath(static_cast<long long>(::getpid()));
    std::string why;
    UniqueFd log = openConsoleLog(path, &why);
    if (log)
        relayPrint("guest console: %s\n", path.c_str());
    else
        relayPrint("guest console not logged: cannot use %s: %s\n", path.c_str(), why.c_str());
    console_ = std::make_unique<ConsoleRecorder>(platform_, consoleMaster_.get(), std::move(log));
}

// Blocks the caller until the start handler signals or the limit passes. Never call it from the
// machine's queue: the start task could not run while that queue waits here.
bool VmrelayRunner::startWithError(VmError* error)
{
    struct StartResult {
        std::optional<VmError> error;
    };
    // Shared with the handler because a start that finishes after the timeout still writes here,
    // when this stack frame is gone.
    auto result = std::make_shared<StartResult>();
    std::shared_ptr<Semaphore> started = platform_.createSemaphore();
    vmQueue_->async([self = shared_from_this(), result, started] {
        self->vm_->start([result, started](std::optional<VmError> startError) {
            result->error = std::move(startError);
            started->signal();
        });
    });
    // Bounded, so a machine that never finishes starting cannot hang the relay.
    if (!started->waitFor(startLimit_)) {
        char text[64];
        // The limit is in milliseconds and printed in seconds: 1500 gives "1.5 s".
        std::snprintf(text, sizeof text, "VM did not start within %g s", startLimit_.count() / 1000.0);
        setError(error, relayError(4, text));
        return false;
    }
    if (result->error) {
        setError(error, *result->error);
        return false;
    }
    // Read on the machine's queue, but waited for, so socketDevice_ is set before the main thread
    // goes on to handle connections.
    vmQueue_->sync([this] { socketDevice_ = vm_->socketDevice(); });
    return true;
}

// The listener goes first so that no new connections arrive while the machine is stopping. A
// machine that is absent or cannot stop signals at once, so the caller does not sit out the limit.
void VmrelayRunner::stop()
{
    if (listener_)
        listener_->cancel();
    std::shared_ptr<Semaphore> stopped = platform_.createSemaphore();
    // Holds a strong reference because the task may still be waiting in the queue after the time
    // limit has let the caller go.
    vmQueue_->async([self = shared_from_this(), stopped] {
        if (self->vm_ && self->vm_->canStop())
            self->vm_->stop([stopped](std::optional<VmError>) { stopped->signal(); });
        else
            stopped->signal();
    });
    stopped->waitFor(kStopLimit);
}

// Raises the stop flag even when the description is empty, which is printed as "ok".
void VmrelayRunner::virtualMachineDidStopWithError(const VmError& error)
{
    relayPrint("VM stopped: %s\n", error.description.empty() ? "ok" : error.description.c_str());
    g_stop = true;
}

bool VmrelayRunner::listenHostPort(std::uint16_t port, VmError* error)
{
    const std::string cannotBind =
        "cannot bind 127.0.0.1:" + std::to_string(port) + " (port already in use by another vmrelay?)";
    VmError platformError;
    listener_ = platform_.createListener(kListenHost, port, &platformError);
    if (!listener_) {
        setError(error, relayError(3, "cannot create host TCP listener"));
        return false;
    }
    struct Readiness {
        bool ready = false;
        bool done = false;
    };
    auto readiness = std::make_shared<Readiness>(); // touched on the main thread only
    std::weak_ptr<VmrelayRunner> weak = weak_from_this();
    // Queue and handlers are set before start(), so no early state change or connection is missed.
    listener_->setQueue(platform_.mainQueue());
    listener_->setNewConnectionHandler([weak](TcpConnectionPtr tcp) {
        if (auto self = weak.lock())
            self->handleNewConnection(tcp);
        else
            tcp->cancel();
    });
    listener_->setStateHandler([readiness](ListenerState state, std::optional<VmError>) {
        if (state == ListenerState::Ready) {
            readiness->ready = true;
            readiness->done = true;
        } else if (state == ListenerState::Failed) {
            // Also long after start-up: a relay that cannot accept ends.
            readiness->done = true;
            g_stop = true;
        }
    });
    listener_->start();
    const auto deadline = std::chrono::steady_clock::now() + kListenerReadyLimit;
    // Listener events arrive on the main queue, so the wait must run the main loop in short
    // slices; a plain blocking wait would keep the handlers from running. Either outcome ends the
    // loop, as does the deadline.
    while (!readiness->done && std::chrono::steady_clock::now() < deadline)
        platform_.runMainLoop(kListenerPollSlice);

    if (readiness->ready) {
        relayPrint("listening on 127.0.0.1:%u \u2192 guest vsock:%u\n", static_cast<unsigned>(listener_->port()),
                   static_cast<unsigned>(guestVsockPort_));
        return true;
    }
    // Reached on failure and on timeout alike. Dropping the listener leaves listener_ null, which
    // stop() and the destructor check for.
    listener_->cancel();
    listener_.reset();
    setError(error, relayError(3, cannotBind));
    return false;
}

void VmrelayRunner::handleNewConnection(const TcpConnectionPtr& tcp)
{
    // Before the machine has started there is nothing to connect to.
    if (!socketDevice_) {
        tcp->cancel();
        return;
    }
    std::weak_ptr<VmrelayRunner> weak = weak_from_this();
    // A raw pointer into the machine. It stays usable in the task below because the destructor
    // queues the machine's release on the same serial queue, behind any task that found the runner
    // alive.
    GuestSocketDevice* device = socketDevice_;
    const std::uint32_t guestPort = guestVsockPort_;
    WorkQueuePtr mainQueue = platform_.mainQueue();
    vmQueue_->async([weak, device, guestPort, tcp, mainQueue] {
        if (weak.expired()) {
            tcp->cancel();
            return;
        }
        device->connectToPort(guestPort, [weak, tcp, mainQueue](GuestConnectionPtr vsock,
                                                                std::optional<VmError> connectError) {
            // Whatever exists of the pair is closed here, so a failed connect leaves neither end
            // open.
            if (!vsock || connectError) {
                relayPrint("vsock connect failed: %s\n", describe(connectError));
                if (vsock)
                    vsock->close();
                tcp->cancel();
                return;
            }
            // bridges_ belongs to the main thread, so the result goes back there. If the runner
            // has gone meanwhile, nobody else would close the two ends.
            mainQueue->async([weak, tcp, vsock] {
                if (auto self = weak.lock()) {
                    self->bridgeConnection(tcp, vsock);
                } else {
                    tcp->cancel();
                    vsock->close();
                }
            });
        });
    });
}

void VmrelayRunner::bridgeConnection(const TcpConnectionPtr& tcp, const GuestConnectionPtr& vsock)
{
    std::weak_ptr<VmrelayRunner> weak = weak_from_this();
    WorkQueuePtr mainQueue = platform_.mainQueue();
    auto bridge = PyCellBridge::initWithTcp(platform_, tcp, vsock, [weak, mainQueue](PyCellBridge* closed) {
        // A closed bridge is let go, so a long-running relay does not grow
        // with every connection it has served.
        mainQueue->async([weak, closed] {
            if (auto self = weak.lock())
                self->forgetBridge(closed);
        });
    });
    // Stored before it starts, so the list already owns the bridge when its close notice comes.
    bridges_.push_back(bridge);
    bridge->start();
}

// The pointer serves only for comparison and is never dereferenced. A bridge no longer in the list
// is ignored, so a repeated notice does no harm.
void VmrelayRunner::forgetBridge(const PyCellBridge* bridge)
{
    for (auto it = bridges_.begin(); it != bridges_.end(); ++it) {
        if (it->get() == bridge) {
            bridges_.erase(it);
            return;
        }
    }
}

} // namespace vmrelay
