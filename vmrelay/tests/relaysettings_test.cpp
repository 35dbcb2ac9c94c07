// What the relay decides before any machine exists: option values, boot files,
// machine size and the console log file.
#include "bootfiles.h"
#include "consolelog.h"
#include "relayoptions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using namespace vmrelay;

namespace {

// Leading zeros are allowed, so "00080" is 80, but signs, spaces and trailing text are not.
// 4294967296 is 2^32, which would become 0 if it were cut to 32 bits. An empty text is refused
// rather than read as port 0.
TEST(RelaySettings, PortIsADecimalNumberInRangeOrRefused)
{
    const struct {
        const char* text;
        std::optional<std::uint16_t> port;
    } cases[] = {
        {"5055", 5055}, {"0", 0}, {"65535", 65535}, {"00080", 80}, {"65536", std::nullopt},
        {"70000", std::nullopt}, {"4294967296", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
        {"-1", std::nullopt}, {"+80", std::nullopt}, {" 80", std::nullopt}, {"80x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePort(QString::fromLatin1(c.text)), c.port) << '"' << c.text << '"';
}

// A negative number comes back as it is, so the caller has to test for a positive id, not just for
// nonzero.
TEST(RelaySettings, ParentPidIsDecimalAndAnythingElseWatchesNothing)
{
    EXPECT_EQ(parseParentPid(QStringLiteral("1234")), 1234);
    EXPECT_EQ(parseParentPid(QStringLiteral("-5")), -5); // not positive: no watch
    EXPECT_EQ(parseParentPid(QStringLiteral("12ab")), 0);
    EXPECT_EQ(parseParentPid(QString()), 0);
}

// Kernel, RAM disk and root disk must all be there, or there is no result at all. The "both of
// each" row creates the fallback names first, so creation order cannot decide.
TEST(RelaySettings, BootFilesArePickedInOrderOfPreference)
{
    const struct {
        const char* name;
        std::vector<const char*> files;
        const char* kernel; // null: no boot files
        const char* ramdisk;
    } cases[] = {
        {"preferred names", {"vmlinuz", "initrd.img", "rootfs.img"}, "vmlinuz", "initrd.img"},
        {"fallback names", {"vmlinux", "initrd", "rootfs.img"}, "vmlinux", "initrd"},
        {"both of each", {"vmlinux", "vmlinuz", "initrd", "initrd.img", "rootfs.img"}, "vmlinuz", "initrd.img"},
        {"no kernel", {"initrd.img", "rootfs.img"}, nullptr, nullptr},
        {"no RAM disk", {"vmlinuz", "rootfs.img"}, nullptr, nullptr},
        {"no root disk", {"vmlinuz", "initrd.img"}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const std::string path = dir.path().toStdString();
        // One byte is enough, as the choice goes by name and not by content.
        for (const char* file : c.files)
            std::ofstream(path + "/" + file) << "x";
        const std::optional<BootFiles> boot = findBootFiles(path);
        if (!c.kernel) {
            EXPECT_FALSE(boot);
            continue;
        }
        ASSERT_TRUE(boot);
        EXPECT_EQ(boot->kernel, path + "/" + c.kernel);
        EXPECT_EQ(boot->initialRamdisk, path + "/" + c.ramdisk);
        EXPECT_EQ(boot->rootDisk, path + "/rootfs.img");
    }
}

// The starting values are 2 processors and 2 GiB, moved only as far as the limits demand: a
// minimum of 4 gives 4, a maximum of 1 gives 1. VmLimits has no upper bound for memory.
TEST(RelaySettings, MachineSizeStaysWithinThePlatformLimits)
{
    const struct {
        VmLimits limits;
        unsigned processors;
        std::uint64_t memory;
    } cases[] = {
        {{1, 8, 1ULL << 30}, 2, 2ULL << 30},
        {{4, 8, 1ULL << 30}, 4, 2ULL << 30},   // raised to the minimum
        {{1, 1, 1ULL << 30}, 1, 2ULL << 30},   // lowered to the maximum
        {{1, 8, 4ULL << 30}, 2, 4ULL << 30},   // memory raised to the minimum
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseProcessorCount(c.limits), c.processors);
        EXPECT_EQ(chooseMemorySize(c.limits), c.memory);
    }
}

class ConsoleLogFile : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)).toStdString(); }
    // A file that cannot be read gives an empty string, just like an empty file.
    static std::string contents(const std::string& file)
    {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    QTemporaryDir dir_;
};

TEST_F(ConsoleLogFile, ANewOrOwnOldLogIsOpenedEmpty)
{
    // Checks the name alone; the logs opened below lie in the fixture's temporary folder.
    EXPECT_EQ(consoleLogPath(4242), "/tmp/vmrelay-console-4242.log");

    std::string why;
    const std::string fresh = path("fresh.log");
    EXPECT_TRUE(openConsoleLog(fresh, &why)) << why;
    struct stat info;
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    // The mask leaves the permission bits: read and write for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the guest console is private to its user";

    const std::string old = path("old.log");
    std::ofstream(old) << "left by an earlier relay with the same id";
    UniqueFd log = openConsoleLog(old, &why);
    ASSERT_TRUE(log) << why;
    // "new" is shorter than the old text, so a log that was not emptied would still show the rest
    // of it.
    ASSERT_EQ(::write(log.get(), "new", 3), 3);
    EXPECT_EQ(contents(old), "new");
}

// Each row puts something else where the log should go, then expects a refusal with a reason and
// an untouched target. The check on the target matters for both kinds of link, through which
// emptying the log would empty "victim".
TEST_F(ConsoleLogFile, EntriesPlantedByOthersAreLeftAlone)
{
    const std::string target = path("victim");
    std::ofstream(target) << "precious";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
        const char* why; // null: any reason
    };
    const Case cases[] = {
        {"symbolic link", [&](const std::string& p) { ASSERT_EQ(::symlink(target.c_str(), p.c_str()), 0); },
         "it is a symbolic link"},
        {"hard link", [&](const std::string& p) { ASSERT_EQ(::link(target.c_str(), p.c_str()), 0); },
         "it has other names (hard links)"},
        {"named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         nullptr}, // refused without blocking, for want of a reader
        {"another user's file",
         [](const std::string& p) {
             std::ofstream(p) << "theirs";
             // Changing a file's owner takes root. This row comes last, so the skip does not keep
             // the others from running.
             if (::geteuid() != 0)
                 GTEST_SKIP() << "only root can give a file away";
             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         },
         "it belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string planted = path(c.name);
        c.plant(planted);
        // ASSERT and GTEST_SKIP inside a plant function leave only that function, so the test has
        // to look for them and return itself.
        if (HasFatalFailure() || IsSkipped())
            return;
        std::string why;
        EXPECT_FALSE(openConsoleLog(planted, &why));
        if (c.why) {
            EXPECT_EQ(why, c.why);
        }
        // Checked after every row, since a refusal that came only after truncating would still
        // return no descriptor.
        EXPECT_EQ(contents(target), "precious");
    }
}

} // namespace
