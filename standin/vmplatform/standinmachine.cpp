/*
 * Runs a guest program as a child process and presents it as a virtual machine whose ports are
 * socket files in a temporary folder. create() checks the configuration; start() spawns the guest
 * and a monitor thread, which reads the status pipe, reaps the child and queues guestReady() and
 * guestEnded(). The state and the completions these act on sit in Shared, which the thread and the
 * queued tasks also own, so it can outlive the machine. Completions are called with the mutex
 * released, so one may call back into the machine.
 */
#include "standinmachine.h"

#include "posixerror.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

extern char** environ;

namespace vmstandin {

using vmrelay::VmError;

namespace {

constexpr const char* kDomain = "org.kvplugins.vmstandin";
constexpr std::size_t kMaximumTagLength = 36;

VmError machineError(long code, std::string description)
{
    return VmError{kDomain, code, std::move(description)};
}

std::string describeExit(int status)
{
    if (WIFSIGNALED(status))
        return "guest killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "guest exited with status " + std::to_string(WEXITSTATUS(status));
}

bool isReadableFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Port 1024 in the folder /tmp/vmguest-Ab12Cd gives /tmp/vmguest-Ab12Cd/port-1024. The guest has
// to name its sockets by the same pattern to be reachable.
std::string socketPath(const std::string& folder, std::uint32_t port)
{
    return folder + "/port-" + std::to_string(port);
}

// Owns the descriptor. close() sets it to -1 under the mutex, so a second call, including the one
// from the destructor, cannot close a number that has since been given to something else.
class UnixGuestConnection : public vmrelay::GuestConnection {
public:
    explicit UnixGuestConnection(int fd) : fd_(fd) {}
    ~UnixGuestConnection() override { close(); }
    int fileDescriptor() const override { return fd_; }
    void close() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    std::mutex mutex_;
    int fd_;
};

} // namespace

// The usual path is Stopped, Starting, Running, Stopping, Stopped. A stop during the boot skips
// Running, and a guest that ends by itself goes straight to Stopped from Starting or Running.
enum class MachineState { Stopped, Starting, Running, Stopping };

// The mutex guards the state, the guest's process id and the two completions. The other fields are
// settled before the monitor thread starts and are read without the lock after that.
struct StandinMachine::Shared : std::enable_shared_from_this<StandinMachine::Shared> {
    vmrelay::VmDescription description;
    vmrelay::WorkQueuePtr queue;
    vmrelay::VmPlatform::StopNotification onStop;
    int consoleTerminal = -1;
    std::string socketFolder;

    mutable std::mutex mutex;
    MachineState state = MachineState::Stopped;
    pid_t guest = -1;
    Completion startCompletion;
    Completion stopCompletion;

    void watchGuest(int statusPipe);
    void guestReady();
    void guestEnded(int waitStatus, const std::string& status);
};

namespace {

class UnixSocketDevice : public vmrelay::GuestSocketDevice {
public:
    explicit UnixSocketDevice(std::string folder) : folder_(std::move(folder)) {}
    void connectToPort(std::uint32_t port, ConnectCompletion completion) override
    {
        const std::string path = socketPath(folder_, port);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // The path must leave room for its closing zero. On Linux sun_path holds 108 bytes, so a
        // path of 107 characters fits and one of 108 is refused, not cut short.
        if (path.size() >= sizeof address.sun_path) {
            completion(nullptr, posixError(ENAMETOOLONG));
            return;
        }
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            completion(nullptr, posixError(errno));
            return;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            // A missing socket file is turned into the error a TCP client would get from a port
            // without a server. The code is kept before close(), which may change errno.
            const int code = errno == ENOENT ? ECONNREFUSED : errno; // nobody serves the port
            ::close(fd);
            completion(nullptr, posixError(code));
            return;
        }
        completion(std::make_shared<UnixGuestConnection>(fd), std::nullopt);
    }

private:
    std::string folder_;
};

} // namespace

std::unique_ptr<StandinMachine> StandinMachine::create(const vmrelay::VmDescription& description,
                                                       const vmrelay::VmLimits& limits, vmrelay::WorkQueuePtr queue,
                                                       vmrelay::VmPlatform::StopNotification onStop, VmError* error)
{
    // The checks of the real platform, in its order: disk attachment, share
    // tags, then the whole configuration.
    const int disk = ::open(description.rootDiskPath.c_str(),
                            (description.rootDiskReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    // Opening the disk in the mode it will be used in proves that it exists and that the access
    // rights suffice; the descriptor has no other use and is closed at once.
    if (disk < 0) {
        vmrelay::setError(error, machineError(2, "cannot attach root disk " + description.rootDiskPath + ": " +
                                                     std::strerror(errno)));
        return nullptr;
    }
    ::close(disk);
    for (const vmrelay::SharedFolder& folder : description.sharedFolders) {
        // The length is counted in bytes, not characters: a tag of 36 bytes passes, one of 37
        // fails, and so does an empty one.
        if (folder.tag.empty() || folder.tag.size() > kMaximumTagLength) {
            vmrelay::setError(error, machineError(3, "invalid share tag \"" + folder.tag + "\""));
            return nullptr;
        }
    }
    std::string invalid;
    if (description.processorCount < limits.minimumProcessorCount ||
        description.processorCount > limits.maximumProcessorCount)
        invalid = "processor count out of range";
    else if (description.memorySize < limits.minimumMemorySize)
        invalid = "memory size below the minimum";
    else if (!isReadableFile(description.kernelPath))
        invalid = "kernel " + description.kernelPath + " is not a readable file";
    else if (!isReadableFile(description.initialRamdiskPath))
        invalid = "initial RAM disk " + description.initialRamdiskPath + " is not a readable file";
    // Only the first problem found is reported, so a folder is looked at only while nothing else
    // is wrong.
    for (const vmrelay::SharedFolder& folder : description.sharedFolders) {
        if (invalid.empty() && !isDirectory(folder.path))
            invalid = "shared folder " + folder.path + " is not a directory";
    }
    if (!invalid.empty()) {
        vmrelay::setError(error, machineError(4, "invalid virtual machine configuration: " + invalid));
        return nullptr;
    }
    return std::unique_ptr<StandinMachine>(new StandinMachine(description, std::move(queue), std::move(onStop)));
}

StandinMachine::StandinMachine(const vmrelay::VmDescription& description, vmrelay::WorkQueuePtr queue,
                               vmrelay::VmPlatform::StopNotification onStop)
    : shared_(std::make_shared<Shared>())
{
    shared_->description = description;
    shared_->queue = std::move(queue);
    shared_->onStop = std::move(onStop);
    // The machine keeps its own copy of the terminal, so the caller may close the original. A copy
    // numbered 3 or higher never coincides with streams 0 to 2, so start() makes real duplicates
    // there, which lack the close-on-exec flag and stay open in the guest.
    if (description.consoleTerminalFd >= 0)
        shared_->consoleTerminal = ::fcntl(description.consoleTerminalFd, F_DUPFD_CLOEXEC, 3);
    // Made here, filled by the guest, removed once the guest has ended.
    shared_->socketFolder = (std::filesystem::temp_directory_path() / "vmguest-XXXXXX").string();
}

StandinMachine::~StandinMachine()
{
    {
        // Going away ends the guest; that is no stop to report.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        // With the state at Stopping, guestEnded() does not call onStop for this kill, even if it
        // runs after the machine is gone. A start or stop completion still pending is called all
        // the same.
        if (shared_->state != MachineState::Stopped)
            shared_->state = MachineState::Stopping;
        if (shared_->guest > 0)
            ::kill(shared_->guest, SIGKILL);
    }
    // Killing the guest first lets waitpid return, so the join can end. The mutex is released by
    // then, as the monitor thread needs it to finish.
    if (monitor_.joinable())
        monitor_.join();
    if (shared_->consoleTerminal >= 0)
        ::close(shared_->consoleTerminal);
}

void StandinMachine::start(Completion completion)
{
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // The monitor thread stays joinable after the guest has ended, so a machine whose guest was
    // once spawned cannot be started again, although its state is back at Stopped.
    if (shared_->state != MachineState::Stopped || monitor_.joinable()) {
        lock.unlock();
        completion(machineError(5, "the virtual machine cannot be started in its current state"));
        return;
    }
    // mkdtemp writes the real name over the XXXXXX inside the string itself. The socket device
    // copies the folder's name, so it can be made only after this.
    if (!::mkdtemp(shared_->socketFolder.data())) {
        lock.unlock();
        completion(posixError(errno));
        return;
    }
    socketDevice_ = std::make_unique<UnixSocketDevice>(shared_->socketFolder);
    int status[2];
    if (::pipe2(status, O_CLOEXEC) != 0) {
        lock.unlock();
        completion(posixError(errno));
        return;
    }
    const vmrelay::VmDescription& d = shared_->description;
    std::vector<std::string> args = {KV_VMGUEST_PROGRAM,
                                     "--kernel", d.kernelPath,
                                     "--initrd", d.initialRamdiskPath,
                                     "--root", d.rootDiskPath,
                                     "--cmdline", d.commandLine,
                                     "--cpus", std::to_string(d.processorCount),
                                     "--memory", std::to_string(d.memorySize),
                                     "--socket-dir", shared_->socketFolder,
                                     "--status-fd", "3",
                                     "--host-pid", std::to_string(::getpid())};
    for (const vmrelay::SharedFolder& folder : d.sharedFolders) {
        args.push_back("--share");
        args.push_back(folder.tag + "=" + folder.path);
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // posix_spawn finds the end of the arguments by this null pointer. The others point into the
    // strings of args, which must not change or go away before the spawn.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (shared_->consoleTerminal >= 0) {
        for (int stream = 0; stream < 3; ++stream)
            posix_spawn_file_actions_adddup2(&actions, shared_->consoleTerminal, stream);
    } else {
        for (int stream = 0; stream < 3; ++stream)
            posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_RDWR, 0);
    }
    // This comes after the standard streams because the terminal's copy may itself be number 3,
    // which this step overwrites in the child. The number must match the --status-fd argument.
    posix_spawn_file_actions_adddup2(&actions, status[1], 3);
    pid_t guest = -1;
    const int spawned = ::posix_spawn(&guest, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(status[1]);
    // posix_spawn returns its error code directly, so the message is made from that value and not
    // from errno.
    if (spawned != 0) {
        ::close(status[0]);
        lock.unlock();
        completion(machineError(6, std::string("cannot start the guest: ") + std::strerror(spawned)));
        return;
    }
    shared_->guest = guest;
    shared_->state = MachineState::Starting;
    shared_->startCompletion = std::move(completion);
    monitor_ = std::thread([shared = shared_, statusPipe = status[0]] { shared->watchGuest(statusPipe); });
}

void StandinMachine::Shared::watchGuest(int statusPipe)
{
    std::string status;
    char buffer[512];
    // The loop reads to the end of the pipe, not to the end of a line. As start() has closed its
    // own write end, that end comes when the guest closes its copy or exits, so a ready guest must
    // close the pipe to be noticed.
    for (;;) {
        const ssize_t got = ::read(statusPipe, buffer, sizeof buffer);
        if (got > 0) {
            status.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(statusPipe);
    while (!status.empty() && (status.back() == '\n' || status.back() == '\r'))
        status.pop_back();
    std::shared_ptr<Shared> self = shared_from_this();
    // Queued before the wait for the guest's exit, so on a serial queue guestReady() runs ahead of
    // guestEnded(), even for a guest that ends right after its report.
    if (status == "ready")
        queue->async([self] { self->guestReady(); });

    pid_t pid;
    {
        std::lock_guard<std::mutex> lock(mutex);
        pid = guest;
    }
    int waitStatus = 0;
    // The wait may last as long as the guest lives, so it runs without the mutex; otherwise stop()
    // could never get the lock to send its signal.
    while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        guest = -1; // reaped: its id must not be signalled any more
    }
    queue->async([self, waitStatus, status] { self->guestEnded(waitStatus, status); });
}

void StandinMachine::Shared::guestReady()
{
    Completion completion;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A stop() may have come between the report and this task. The start completion then stays
        // where it is, and guestEnded() calls it with an error.
        if (state != MachineState::Starting)
            return;
        state = MachineState::Running;
        completion = std::move(startCompletion);
    }
    completion(std::nullopt);
}

void StandinMachine::Shared::guestEnded(int waitStatus, const std::string& status)
{
    MachineState previous;
    Completion started;
    Completion stopped;
    {
        std::lock_guard<std::mutex> lock(mutex);
        previous = state;
        state = MachineState::Stopped;
        started = std::move(startCompletion);
        stopped = std::move(stopCompletion);
    }
    std::error_code ignored;
    std::filesystem::remove_all(socketFolder, ignored);
    const bool cleanPowerOff = WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
    // The guest's own words win over its exit status. "no init found" on the pipe becomes the
    // message as it is, while a guest killed during the boot with nothing written gives "guest
    // killed by signal 9 (Killed)".
    if (started) // it never became ready: the boot failed or was stopped
        started(machineError(7, status.empty() || status == "ready" ? describeExit(waitStatus) : status));
    // A requested stop succeeds however the guest ended. Without one, onStop hears only of a
    // running guest that failed: exit status 0 is a normal power-off and goes unreported, status 1
    // is reported.
    if (stopped)
        stopped(std::nullopt);
    else if (previous == MachineState::Running && !cleanPowerOff && onStop)
        onStop(machineError(8, describeExit(waitStatus)));
}

void StandinMachine::stop(Completion completion)
{
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (shared_->state != MachineState::Starting && shared_->state != MachineState::Running) {
        lock.unlock();
        completion(machineError(5, "the virtual machine cannot be stopped in its current state"));
        return;
    }
    // The completion is only stored here; guestEnded() calls it once the guest has been reaped. If
    // the guest has already ended by itself, its id is -1, no signal is sent, and the queued
    // guestEnded() still finishes the stop.
    shared_->state = MachineState::Stopping;
    shared_->stopCompletion = std::move(completion);
    if (shared_->guest > 0)
        ::kill(shared_->guest, SIGKILL);
}

bool StandinMachine::isRunning() const
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->state == MachineState::Running;
}

bool StandinMachine::canStop() const
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->state == MachineState::Starting || shared_->state == MachineState::Running;
}

vmrelay::GuestSocketDevice* StandinMachine::socketDevice()
{
    return socketDevice_.get();
}

} // namespace vmstandin
