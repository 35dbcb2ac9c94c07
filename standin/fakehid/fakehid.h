#pragma once

// A HID backend without devices: it implements the hidapi functions the
// Stream Deck plug-in uses, against Debian's hidapi.h, so that a build of the
// plug-in linked to it runs end to end. Tests and kvhost steer it through
// fakehid::Backend: the devices it enumerates, the input reports it hands out,
// forced failures, and an ordered record of everything written.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fakehid {

// One entry of the list hid_enumerate returns. An empty optional becomes a
// null pointer in the list, as real devices without strings give.
struct DeviceEntry {
    std::optional<std::string> path;
    unsigned short vendorId = 0;
    unsigned short productId = 0;
    std::optional<std::wstring> serialNumber;
    std::optional<std::wstring> manufacturer;
    std::optional<std::wstring> product;
    unsigned short releaseNumber = 0;
    unsigned short usagePage = 0;
    unsigned short usage = 0;
    int interfaceNumber = 0;
};

enum class ReportKind { Feature, Output };

// One report as written by hid_send_feature_report or hid_write (all bytes
// handed over, whatever the call returned).
struct Report {
    ReportKind kind;
    std::vector<unsigned char> bytes;
};

// What the backend has seen since the last reset.
struct Record {
    int initCalls = 0;
    int exitCalls = 0;
    std::vector<std::pair<unsigned short, unsigned short>> enumerations; // vendor, product asked for
    int liveEnumerations = 0; // lists handed out and not yet freed
    std::vector<std::string> openedPaths;
    int openDevices = 0;
    int closeCalls = 0;
    int nonblocking = -1; // last value given to hid_set_nonblocking
    int readCalls = 0;
    int heldWrites = 0; // output writes waiting for setWritesHeld(false)
    std::vector<Report> reports;

    std::vector<Report> reportsOf(ReportKind kind) const
    {
        std::vector<Report> found;
        for (const Report& report : reports)
            if (report.kind == kind)
                found.push_back(report);
        return found;
    }
};

class Backend {
public:
    virtual ~Backend() = default;

    // Back to no devices, no queued input, no forced failures, empty record.
    virtual void reset() = 0;
    virtual void setDevices(std::vector<DeviceEntry> devices) = 0;
    // What hid_init returns (0 by default; hidapi gives -1 on failure).
    virtual void setInitResult(int result) = 0;
    // hid_open_path fails for every path while set. It also fails for a path
    // that no listed device has.
    virtual void setOpenFails(bool fails) = 0;
    // hid_read hands out queued reports in order (cut to the caller's buffer),
    // then returns 0 (nothing queued) as a non-blocking read does.
    virtual void queueInput(std::vector<unsigned char> report) = 0;
    // The next hid_read in line returns -1, as for a device that went away.
    virtual void queueReadError() = 0;
    // The next output write returns `result` instead of its length.
    virtual void queueWriteResult(int result) = 0;
    // While held, every output write waits (counted in Record::heldWrites)
    // before it is recorded.
    virtual void setWritesHeld(bool held) = 0;

    virtual Record record() const = 0;
    // Waits until `condition` holds for the record (checked after every call
    // into the backend); false when `timeoutMs` passed first.
    virtual bool waitUntil(const std::function<bool(const Record&)>& condition, int timeoutMs) = 0;
};

// The one backend of the process (for programs linked to the fake).
Backend& backend();

} // namespace fakehid

// The same backend, for a program that reaches the fake only through a plug-in
// loaded at run time (resolve this symbol in the plug-in's library).
extern "C" fakehid::Backend* kvfakehid_backend();
