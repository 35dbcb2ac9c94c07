/*
 * Sends reports to one key pad and polls its input through hidapi. The public methods take the
 * mutex, check the handle and then do their work, so calls before open() or after close() have no
 * effect on a device. Drawing a key is the slow part and happens between two locked sections, with
 * the state checked again before writing.
 */
#include "deckdevice.h"

#include "deckreports.h"
#include "keyimage.h"

#include <QMutexLocker>

#include <hidapi.h>

#include <cstdio>

namespace deck {

namespace {

// The pointer is valid only while `report` lives unchanged.
const unsigned char* bytesOf(const QByteArray& report)
{
    return reinterpret_cast<const unsigned char*>(report.constData());
}

} // namespace

device::~device()
{
    close();
}

// Keeps the address of `deck`, which must outlive its use here. A device that is already open
// stays as it is and the call returns false.
bool device::open(const QByteArray& path, const model& deck)
{
    QMutexLocker lock(&m_mutex);
    if (m_handle)
        return false;
    m_handle = hid_open_path(path.constData());
    if (!m_handle)
        return false;
    hid_set_nonblocking(m_handle, 1);
    m_model = &deck;
    // A newly opened pad has been sent no brightness yet, whatever an earlier one was sent.
    m_brightness = -1;
    return true;
}

bool device::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_handle != nullptr;
}

void device::close()
{
    QMutexLocker lock(&m_mutex);
    if (!m_handle)
        return;
    hid_close(m_handle);
    m_handle = nullptr;
}

// The caller holds the mutex and has checked the handle; locking again here would deadlock, as
// QMutex is not recursive by default.
void device::sendFeature(const QByteArray& report)
{
    // The key pad acknowledges nothing; there is no result worth checking.
    hid_send_feature_report(m_handle, bytesOf(report), size_t(report.size()));
}

void device::sendReset()
{
    QMutexLocker lock(&m_mutex);
    if (m_handle)
        sendFeature(resetReport());
}

void device::sendResetKeys()
{
    QMutexLocker lock(&m_mutex);
    if (!m_handle)
        return;
    const QByteArray report = blankKeysReport();
    hid_write(m_handle, bytesOf(report), size_t(report.size()));
}

void device::sendBrightness(int percent)
{
    if (percent < 0 || percent > 100)
        return;
    QMutexLocker lock(&m_mutex);
    if (!m_handle)
        return;
    sendFeature(brightnessReport(percent));
    m_brightness = percent;
}

int device::brightness() const
{
    QMutexLocker lock(&m_mutex);
    return m_brightness;
}

void device::sendImage(int key, const QString& icon, const QString& text)
{
    const model* deck;
    {
        QMutexLocker lock(&m_mutex);
        deck = m_model;
        // The handle is tested first: before the first open() the model is null too, and `deck`
        // must not be dereferenced.
        if (!m_handle || key < 0 || key >= deck->keyCount)
            return;
    }
    // Drawn outside the lock: only the writes need the device.
    const QByteArray jpeg = encodeKeyImage(drawKeyFace(*deck, icon, text));
    const QList<QByteArray> pages = imagePages(key, jpeg);
    // The lock is held for all pages, so no other report gets in between them. While drawing, the
    // pad may have been closed or reopened as another model, for which this image was not drawn.
    QMutexLocker lock(&m_mutex);
    if (!m_handle || m_model != deck)
        return;
    for (const QByteArray& page : pages) {
        const int written = hid_write(m_handle, bytesOf(page), size_t(page.size()));
        if (written != imageReportLength) {
            std::printf("error %d\n", written);
            std::fflush(stdout);
        }
    }
}

QByteArray device::read()
{
    QMutexLocker lock(&m_mutex);
    if (!m_handle)
        return {};
    QByteArray report(inputReportLength, '\0');
    const int length = hid_read(m_handle, reinterpret_cast<unsigned char*>(report.data()), size_t(report.size()));
    // 0 means that no report was waiting and -1 that reading failed; both give an empty array.
    if (length <= 0)
        return {};
    report.truncate(length);
    return report;
}

} // namespace deck
