#pragma once

#include "uniquefd.h"
#include "vmplatform.h"

#include <memory>
#include <string>

namespace vmrelay {

// "/tmp/vmrelay-console-<pid>.log": relays side by side keep separate logs.
std::string consoleLogPath(long long pid);

// Opens the console log for writing, emptied. The name is predictable and in a
// shared folder, so a link there is never followed and an existing entry is
// only replaced when it is a regular file of this user with no other name.
// Gives no descriptor, and says why in `why`, otherwise.
UniqueFd openConsoleLog(const std::string& path, std::string* why);

// Copies what the guest writes to its console (the controlling side of the
// console's pseudo-terminal) to the log, on a background queue. Without a log
// the output is read and dropped, so the guest never blocks on its console.
class ConsoleRecorder {
public:
    ConsoleRecorder(VmPlatform& platform, int consoleMaster, UniqueFd logFile);
    ~ConsoleRecorder();
    ConsoleRecorder(const ConsoleRecorder&) = delete;
    ConsoleRecorder& operator=(const ConsoleRecorder&) = delete;

private:
    struct State;
    WorkQueuePtr queue_;
    std::shared_ptr<State> state_;
};

} // namespace vmrelay
