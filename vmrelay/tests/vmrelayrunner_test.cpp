// The runner in this process on the stand-in platform: limits on start-up and
// on what it keeps per connection.
#include "vmrelayrunner.h"

#include "loopbackclient.h"
#include "relayprocess.h"
#include "stopsignal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

using namespace vmrelay;
using relaytest::GuestFolders;
using relaytest::LoopbackClient;

namespace {

class RunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }
    void SetUp() override { g_stop = false; }
    void TearDown() override
    {
        // The program never lets go of its runner while the runner's queues
        // work: it stops it and ends. Here the last reference goes on the main
        // thread likewise, once the tasks that hold the runner have run.
        EXPECT_TRUE(runUntil([&] { return runner_.use_count() == 1; })) << "a queue still holds the runner";
        runner_.reset();
        std::remove(consoleLogPath(::getpid()).c_str());
    }

    bool configure(const GuestFolders& folders)
    {
        VmError error;
        const bool ok = runner_->configureWithImageDir(folders.imageDir().toStdString(),
                                                       folders.synopsysDir().toStdString(),
                                                       folders.scriptsDir().toStdString(), std::string(), &error);
        EXPECT_TRUE(ok) << error.description;
        return ok;
    }
    // Serves the main queue until `done` holds (or 20 s pass).
    bool runUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            platform_->runMainLoop(std::chrono::milliseconds(10));
        return done();
    }

    std::unique_ptr<VmPlatform> platform_ = createVmPlatform();
    std::shared_ptr<VmrelayRunner> runner_ = VmrelayRunner::create(*platform_);
};

TEST_F(RunnerTest, MachineThatNeverFinishesStartingIsGivenUpOnAndStopped)
{
    // A machine that hangs never starts, however long the wait: this one need not be the program's minute.
    runner_ = VmrelayRunner::create(*platform_, std::chrono::seconds(2));
    GuestFolders folders(QStringLiteral("boot=hang\n"));
    ASSERT_TRUE(configure(folders));
    VmError error;
    EXPECT_FALSE(runner_->startWithError(&error));
    EXPECT_EQ(error.domain, "vmrelay");
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.description, "VM did not start within 2 s");
    runner_->stop();
}

TEST_F(RunnerTest, ConnectionBeforeTheMachineStartsIsCancelled)
{
    GuestFolders folders(QStringLiteral("mode=echo\n"));
    ASSERT_TRUE(configure(folders));
    VmError error;
    ASSERT_TRUE(runner_->listenHostPort(0, &error)) << error.description;
    LoopbackClient early(runner_->listener()->port());
    ASSERT_TRUE(early.connected());
    // The relay's side ends it: end of stream (or a reset) without a byte.
    EXPECT_TRUE(runUntil([&] {
        char byte;
        const ssize_t got = ::recv(early.fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno == ECONNRESET);
    }));
    EXPECT_TRUE(runner_->bridges().empty());
    runner_->stop();
}

TEST_F(RunnerTest, ClosedBridgesAreLetGo)
{
    GuestFolders folders(QStringLiteral("mode=echo\n"));
    ASSERT_TRUE(configure(folders));
    VmError error;
    ASSERT_TRUE(runner_->listenHostPort(0, &error)) << error.description;
    ASSERT_TRUE(runner_->startWithError(&error)) << error.description;

    std::vector<std::weak_ptr<PyCellBridge>> served;
    for (int i = 0; i < 40; ++i) {
        LoopbackClient client(runner_->listener()->port());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.sendAll("ping"));
        ASSERT_TRUE(runUntil([&] { return !runner_->bridges().empty(); }));
        served.push_back(runner_->bridges().back());
        client.finishSending();
        EXPECT_EQ(client.receiveAll().bytes, "ping");
        ASSERT_TRUE(runUntil([&] { return runner_->bridges().empty(); })) << "connection " << i;
    }
    for (const auto& bridge : served)
        EXPECT_TRUE(bridge.expired()) << "a closed bridge is still held somewhere";
    runner_->stop();
}

} // namespace
