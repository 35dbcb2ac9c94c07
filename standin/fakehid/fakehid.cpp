/*
 * Implements a set of hidapi functions on one in-memory object that a test or demo steers through
 * the Backend interface. The C functions at the end forward to that object: enumeration reads the
 * device list, opening accepts only a listed path, writes are appended to the record and reads
 * take from the input queue. One mutex guards this state, because the plug-in may call in from its
 * own thread while the steering code runs on another. One condition variable wakes both the
 * threads waiting for something in the record and the writes being held back.
 */
#include "fakehid.h"

#include <hidapi.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

// Completes the type that hidapi.h leaves opaque. Reads and writes use the shared backend state,
// so two open handles would draw from the same input queue.
struct hid_device_ {
    std::string path;
};

namespace fakehid {

namespace {

// A string of the list as hidapi hands it out: a copy, or null for none.
template <typename Char>
Char* copyText(const std::optional<std::basic_string<Char>>& text)
{
    if (!text)
        return nullptr;
    // One more character for the terminator, which c_str() supplies. The copy is released with
    // delete[] in freeEnumeration.
    Char* copy = new Char[text->size() + 1];
    std::char_traits<Char>::copy(copy, text->c_str(), text->size() + 1);
    return copy;
}

// Input queue entry: a report, or a read error when empty.
using QueuedInput = std::optional<std::vector<unsigned char>>;

class FakeBackend final : public Backend {
public:
    void reset() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices.clear();
        m_input.clear();
        m_writeResults.clear();
        m_initResult = 0;
        m_openFails = false;
        m_writesHeld = false;
        m_record = Record();
        m_changed.notify_all();
    }
    // No wake-up is needed here or in the other setters that leave the record and the hold flag
    // alone, since waiting threads look at nothing else.
    void setDevices(std::vector<DeviceEntry> devices) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices = std::move(devices);
    }
    void setInitResult(int result) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_initResult = result;
    }
    void setOpenFails(bool fails) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_openFails = fails;
    }
    void queueInput(std::vector<unsigned char> report) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.emplace_back(std::move(report));
    }
    void queueReadError() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The error takes its place in the queue, so reports queued before it are still read
        // first.
        m_input.emplace_back(std::nullopt);
    }
    void queueWriteResult(int result) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writeResults.push_back(result);
    }
    void setWritesHeld(bool held) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writesHeld = held;
        // Held writes and waitUntil share the condition variable, so all waiting threads are woken
        // and each checks its own condition.
        m_changed.notify_all();
    }
    Record record() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_record;
    }
    // The condition runs with the mutex locked, so it must look only at the record it is given;
    // calling a Backend method from it would deadlock. It is tested before the first wait, so a
    // condition that already holds returns at once.
    bool waitUntil(const std::function<bool(const Record&)>& condition, int timeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return condition(m_record); });
    }

    // The hidapi side.
    int init()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_record.initCalls;
        m_changed.notify_all();
        return m_initResult;
    }
    int exit()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_record.exitCalls;
        m_changed.notify_all();
        return 0;
    }
    hid_device_info* enumerate(unsigned short vendorId, unsigned short productId)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_record.enumerations.emplace_back(vendorId, productId);
        hid_device_info* first = nullptr;
        // Points at the link to fill next, first the head and then the last entry's next field, so
        // the first match needs no special case.
        hid_device_info** next = &first;
        for (const DeviceEntry& device : m_devices) {
            // hidapi's filter: 0 matches any vendor or product.
            if ((vendorId && device.vendorId != vendorId) || (productId && device.productId != productId))
                continue;
            // The parentheses zero the structure, which leaves next null and so ends the list at
            // the last entry.
            auto* info = new hid_device_info();
            info->path = copyText(device.path);
            info->vendor_id = device.vendorId;
            info->product_id = device.productId;
            info->serial_number = copyText(device.serialNumber);
            info->release_number = device.releaseNumber;
            info->manufacturer_string = copyText(device.manufacturer);
            info->product_string = copyText(device.product);
            info->usage_page = device.usagePage;
            info->usage = device.usage;
            info->interface_number = device.interfaceNumber;
            info->bus_type = HID_API_BUS_USB;
            *next = info;
            next = &info->next;
        }
        // No match gives a null list, which is not counted; freeEnumeration ignores null, so the
        // two stay in balance.
        if (first)
            ++m_record.liveEnumerations;
        m_changed.notify_all();
        return first;
    }
    void freeEnumeration(hid_device_info* list)
    {
        if (!list)
            return;
        while (list) {
            // Read before the entry is deleted. The list belongs to the caller, so the mutex is
            // taken only for the count afterwards.
            hid_device_info* next = list->next;
            delete[] list->path;
            delete[] list->serial_number;
            delete[] list->manufacturer_string;
            delete[] list->product_string;
            delete list;
            list = next;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_record.liveEnumerations;
        m_changed.notify_all();
    }
    hid_device* open(const char* path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string wanted = path ? path : "";
        // Noted before the outcome is known, so failed attempts are listed too, a null path as an
        // empty string.
        m_record.openedPaths.push_back(wanted);
        m_changed.notify_all();
        // A device without a path compares unequal to every string, so it can be listed but not
        // opened.
        const bool listed = std::any_of(m_devices.begin(), m_devices.end(),
                                        [&](const DeviceEntry& device) { return device.path == wanted; });
        if (m_openFails || !listed)
            return nullptr;
        ++m_record.openDevices;
        return new hid_device_{wanted};
    }
    void close(hid_device* device)
    {
        if (!device)
            return;
        delete device;
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_record.openDevices;
        ++m_record.closeCalls;
        m_changed.notify_all();
    }
    int setNonblocking(int nonblock)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_record.nonblocking = nonblock;
        m_changed.notify_all();
        return 0;
    }
    // Feature reports are neither held back nor given a forced result; both apply to output
    // writes.
    int sendFeature(const unsigned char* data, size_t length)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_record.reports.push_back({ReportKind::Feature, std::vector<unsigned char>(data, data + length)});
        m_changed.notify_all();
        return int(length);
    }
    int write(const unsigned char* data, size_t length)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_writesHeld) {
            ++m_record.heldWrites;
            // Lets waitUntil see that a write is now being held. The wait below releases the
            // mutex, so setWritesHeld can get in to end it.
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_writesHeld; });
            --m_record.heldWrites;
        }
        m_record.reports.push_back({ReportKind::Output, std::vector<unsigned char>(data, data + length)});
        int result = int(length);
        // Each write uses up one forced result. With -1 queued, two writes of 1024 bytes return -1
        // and then 1024, and both are in the record.
        if (!m_writeResults.empty()) {
            result = m_writeResults.front();
            m_writeResults.pop_front();
        }
        m_changed.notify_all();
        return result;
    }
    int read(unsigned char* data, size_t length)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_record.readCalls;
        m_changed.notify_all();
        // Returns at once when nothing is queued, whatever mode setNonblocking was given.
        if (m_input.empty())
            return 0;
        const QueuedInput input = std::move(m_input.front());
        m_input.pop_front();
        if (!input)
            return -1;
        // The entry has already left the queue, so what does not fit is lost: a 1024-byte report
        // read into 512 bytes returns 512 and the next read starts with the next entry.
        const size_t count = std::min(length, input->size());
        std::memcpy(data, input->data(), count);
        return int(count);
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<DeviceEntry> m_devices;
    std::deque<QueuedInput> m_input;
    std::deque<int> m_writeResults;
    int m_initResult = 0;
    bool m_openFails = false;
    bool m_writesHeld = false;
    Record m_record;
};

// Built on the first call, which the language makes safe when several threads arrive together.
FakeBackend& fake()
{
    static FakeBackend instance;
    return instance;
}

} // namespace

Backend& backend()
{
    return fake();
}

} // namespace fakehid

extern "C" {

// C linkage keeps the symbol name plain, so it can be looked up by that name. The backend stays
// owned by the library, and the caller must not delete it.
fakehid::Backend* kvfakehid_backend()
{
    return &fakehid::fake();
}

int hid_init(void)
{
    return fakehid::fake().init();
}

int hid_exit(void)
{
    return fakehid::fake().exit();
}

struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    return fakehid::fake().enumerate(vendor_id, product_id);
}

void hid_free_enumeration(struct hid_device_info* devs)
{
    fakehid::fake().freeEnumeration(devs);
}

hid_device* hid_open_path(const char* path)
{
    return fakehid::fake().open(path);
}

void hid_close(hid_device* dev)
{
    fakehid::fake().close(dev);
}

int hid_set_nonblocking(hid_device* dev, int nonblock)
{
    // A null handle gives -1 without touching the record. The send, write and read calls below
    // treat a null handle or buffer the same way.
    return dev ? fakehid::fake().setNonblocking(nonblock) : -1;
}

int hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length)
{
    return dev && data ? fakehid::fake().sendFeature(data, length) : -1;
}

int hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    return dev && data ? fakehid::fake().write(data, length) : -1;
}

int hid_read(hid_device* dev, unsigned char* data, size_t length)
{
    return dev && data ? fakehid::fake().read(data, length) : -1;
}

} // extern "C"
