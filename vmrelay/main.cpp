#include "relaymain.h"
#include "relayoptions.h"
#include "stopsignal.h"
#include "vmrelayrunner.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vmrelay"));

    const std::optional<vmrelay::RelayOptions> options = vmrelay::parseRelayOptions(app);
    if (!options)
        return vmrelay::kExitUsage;

    std::signal(SIGINT, vmrelay::onSignal);
    std::signal(SIGTERM, vmrelay::onSignal);
    // A peer that vanishes mid-write must give EPIPE, not end the relay.
    std::signal(SIGPIPE, SIG_IGN);

    const std::unique_ptr<vmrelay::VmPlatform> platform = vmrelay::createVmPlatform();
    const std::shared_ptr<vmrelay::VmrelayRunner> runner = vmrelay::VmrelayRunner::create(*platform);
    const int exitCode = vmrelay::runRelay(*options, *runner, *platform);
    // Relayed connections are left as they are: the process ends now rather
    // than waiting for their queues.
    std::fflush(stderr);
    std::_Exit(exitCode);
}
