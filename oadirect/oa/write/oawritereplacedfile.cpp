#include "oawritereplacedfile.h"

#include <QFile>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>
#endif

namespace oa {

#if defined(Q_OS_LINUX)
namespace {

// One thread that closes the files saves replaced, in turn. It lives as long
// as the library: unloading the library, or leaving the program, waits for
// the closes still queued, so that no thread runs code that is gone.
class FileCloser {
public:
    // Null when none could be made, and once ended with the library: a save
    // made then, while the program ends, closes its file in place.
    static FileCloser* instance()
    {
        static const Owner owner;
        return s_closer.load();
    }

    // False when the file could not be queued (no thread, no memory, or a
    // forked child, which has no closing thread): the caller closes it then.
    bool close(int fd)
    {
        // Asked before the lock: a child may have been forked while the
        // thread held it.
        if (forkedChild())
            return false;
        try {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pending.push_back(fd);
            if (!m_thread.joinable()) {
                try {
                    m_thread = std::thread([this] { run(); });
                } catch (const std::exception&) {
                    m_pending.pop_back();
                    return false;
                }
            }
        } catch (const std::exception&) {
            return false;
        }
        m_wake.notify_one();
        return true;
    }

private:
    // Makes the closer on first use and ends it with the library. A forked
    // child keeps a copy of the thread's handle, lock and condition but not
    // the thread, which may have been holding or waiting on them: ending them
    // there would wait for ever, so the child leaves them be.
    struct Owner {
        Owner()
        {
            try {
                s_closer.store(new FileCloser);
            } catch (const std::bad_alloc&) {
            }
        }
        ~Owner()
        {
            FileCloser* const closer = s_closer.load();
            if (closer && !closer->forkedChild()) {
                s_closer.store(nullptr);
                delete closer;
            }
        }
    };

    FileCloser() = default;
    ~FileCloser()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Whether this is a process forked from the one that made the closer:
    // the thread, if any, runs there.
    bool forkedChild() const { return m_process != ::getpid(); }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
            if (m_pending.empty())
                return;
            const int fd = m_pending.back();
            m_pending.pop_back();
            lock.unlock();
            ::close(fd);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<int> m_pending;
    std::thread m_thread;
    const pid_t m_process = ::getpid();
    bool m_stopping = false;

    static std::atomic<FileCloser*> s_closer;
};

std::atomic<FileCloser*> FileCloser::s_closer{nullptr};

// Only a large file on a local disk is held: a small one gives its blocks
// back quickly, and a network file system keeps a file that is deleted
// while open as a hidden file beside the new one until it is closed.
constexpr off_t kHeldBytes = off_t(8) << 20;

bool onLocalDisk(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (quint32(fs.f_type)) {
    case 0xEF53u:     // ext2, ext3, ext4
    case 0x58465342u: // xfs
    case 0x9123683Eu: // btrfs
    case 0xF2F52010u: // f2fs
        return true;
    default:
        return false;
    }
}

} // namespace
#endif

ReplacedFile::ReplacedFile(const QString& path)
{
#if defined(Q_OS_LINUX)
    // Not blocking: a pipe put in the file's place since it was checked
    // would wait for a writer, and a terminal there must not become the
    // program's controlling one.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kHeldBytes || !onLocalDisk(m_fd))) {
        ::close(m_fd);
        m_fd = -1;
    }
#else
    Q_UNUSED(path);
#endif
}

ReplacedFile::~ReplacedFile()
{
#if defined(Q_OS_LINUX)
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void ReplacedFile::releaseInBackground()
{
#if defined(Q_OS_LINUX)
    FileCloser* closer = FileCloser::instance();
    if (m_fd >= 0 && closer && closer->close(m_fd))
        m_fd = -1;
#endif
}

} // namespace oa
