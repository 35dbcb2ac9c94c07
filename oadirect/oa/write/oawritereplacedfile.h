#pragma once

// A large file a save replaces on a local disk, kept open across the
// replacement. Dropping a deleted file's last reference gives its blocks
// back, and a file system mounted to discard them does that before the call
// returns: for a file of tens of megabytes as long as writing the new one. A
// save therefore hands the old file to a closing thread once the new one is
// in its place; when the save fails, the file is still there and closing it
// costs nothing.

#include <QString>

namespace oa {

class ReplacedFile {
public:
    explicit ReplacedFile(const QString& path);
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    // After the replacement: the old file is closed on the closing thread,
    // or in place when none can be had. Never fails: the file is saved by now.
    void releaseInBackground();

private:
    int m_fd = -1;
};

} // namespace oa
