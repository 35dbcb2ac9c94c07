#include "virtualmachine.h"

#include "dispatchprimitives.h"

#import <Foundation/Foundation.h>
#import <Virtualization/Virtualization.h>

#include <unistd.h>

using vmrelay::VmError;

// The machine's delegate: only a stop with an error is passed on; a guest
// that powers itself off is not.
@interface VmrelayMachineDelegate : NSObject <VZVirtualMachineDelegate> {
  @public
    vmrelay::VmPlatform::StopNotification onStop;
}
@end

@implementation VmrelayMachineDelegate
- (void)virtualMachine:(VZVirtualMachine*)virtualMachine didStopWithError:(NSError*)error
{
    if (onStop)
        onStop(VmError{error.domain.UTF8String ?: "", static_cast<long>(error.code),
                       error.localizedDescription.UTF8String ?: ""});
}
@end

namespace vmmacos {

namespace {

VmError errorFrom(NSError* error)
{
    if (!error)
        return VmError{"vmrelay", 0, "?"};
    return VmError{error.domain.UTF8String ?: "", static_cast<long>(error.code),
                   error.localizedDescription.UTF8String ?: ""};
}

NSString* string(const std::string& text)
{
    return [NSString stringWithUTF8String:text.c_str()];
}

NSURL* fileURL(const std::string& path, BOOL directory = NO)
{
    return [NSURL fileURLWithPath:string(path) isDirectory:directory];
}

class VirtioGuestConnection : public vmrelay::GuestConnection {
public:
    explicit VirtioGuestConnection(VZVirtioSocketConnection* connection) : connection_(connection) {}
    int fileDescriptor() const override { return connection_.fileDescriptor; }
    void close() override { [connection_ close]; }

private:
    VZVirtioSocketConnection* connection_;
};

class VirtioSocketDevice : public vmrelay::GuestSocketDevice {
public:
    explicit VirtioSocketDevice(VZVirtioSocketDevice* device) : device_(device) {}
    void connectToPort(std::uint32_t port, ConnectCompletion completion) override
    {
        [device_ connectToPort:port
             completionHandler:^(VZVirtioSocketConnection* connection, NSError* error) {
               if (connection && !error)
                   completion(std::make_shared<VirtioGuestConnection>(connection), std::nullopt);
               else
                   completion(nullptr, errorFrom(error));
             }];
    }

private:
    VZVirtioSocketDevice* device_;
};

class VzMachine : public vmrelay::VirtualMachine {
public:
    VzMachine(VZVirtualMachine* machine, VmrelayMachineDelegate* delegate) : machine_(machine), delegate_(delegate)
    {
        machine_.delegate = delegate_; // a weak reference: delegate_ keeps it
    }
    void start(Completion completion) override
    {
        [machine_ startWithCompletionHandler:^(NSError* error) {
          completion(error ? std::optional<VmError>(errorFrom(error)) : std::nullopt);
        }];
    }
    void stop(Completion completion) override
    {
        [machine_ stopWithCompletionHandler:^(NSError* error) {
          completion(error ? std::optional<VmError>(errorFrom(error)) : std::nullopt);
        }];
    }
    bool isRunning() const override { return machine_.state == VZVirtualMachineStateRunning; }
    bool canStop() const override { return machine_.canStop; }
    vmrelay::GuestSocketDevice* socketDevice() override
    {
        if (!socketDevice_) {
            for (VZSocketDevice* device in machine_.socketDevices) {
                if ([device isKindOfClass:[VZVirtioSocketDevice class]]) {
                    socketDevice_ = std::make_unique<VirtioSocketDevice>((VZVirtioSocketDevice*)device);
                    break;
                }
            }
        }
        return socketDevice_.get();
    }

private:
    VZVirtualMachine* machine_;
    VmrelayMachineDelegate* delegate_;
    std::unique_ptr<VirtioSocketDevice> socketDevice_;
};

} // namespace

vmrelay::VmLimits virtualMachineLimits()
{
    vmrelay::VmLimits limits;
    limits.minimumProcessorCount = static_cast<unsigned>(VZVirtualMachineConfiguration.minimumAllowedCPUCount);
    limits.maximumProcessorCount = static_cast<unsigned>(VZVirtualMachineConfiguration.maximumAllowedCPUCount);
    limits.minimumMemorySize = VZVirtualMachineConfiguration.minimumAllowedMemorySize;
    return limits;
}

std::unique_ptr<vmrelay::VirtualMachine> createVirtualMachine(const vmrelay::VmDescription& description,
                                                              vmrelay::WorkQueuePtr queue,
                                                              vmrelay::VmPlatform::StopNotification onStop,
                                                              VmError* error)
{
    @autoreleasepool {
        NSError* failure = nil;
        VZVirtualMachineConfiguration* configuration = [[VZVirtualMachineConfiguration alloc] init];
        configuration.CPUCount = description.processorCount;
        configuration.memorySize = description.memorySize;

        VZLinuxBootLoader* boot = [[VZLinuxBootLoader alloc] initWithKernelURL:fileURL(description.kernelPath)];
        boot.initialRamdiskURL = fileURL(description.initialRamdiskPath);
        boot.commandLine = string(description.commandLine);
        configuration.bootLoader = boot;

        VZDiskImageStorageDeviceAttachment* disk =
            [[VZDiskImageStorageDeviceAttachment alloc] initWithURL:fileURL(description.rootDiskPath)
                                                           readOnly:description.rootDiskReadOnly
                                                              error:&failure];
        if (!disk) {
            vmrelay::setError(error, errorFrom(failure));
            return nullptr;
        }
        configuration.storageDevices = @[ [[VZVirtioBlockDeviceConfiguration alloc] initWithAttachment:disk] ];

        VZVirtioConsoleDeviceConfiguration* console = [[VZVirtioConsoleDeviceConfiguration alloc] init];
        VZVirtioConsolePortConfiguration* port = [[VZVirtioConsolePortConfiguration alloc] init];
        port.isConsole = YES;
        if (description.consoleTerminalFd >= 0) {
            NSFileHandle* terminal = [[NSFileHandle alloc] initWithFileDescriptor:dup(description.consoleTerminalFd)
                                                                   closeOnDealloc:YES];
            port.attachment = [[VZFileHandleSerialPortAttachment alloc] initWithFileHandleForReading:terminal
                                                                                fileHandleForWriting:terminal];
        }
        console.ports[0] = port;
        configuration.consoleDevices = @[ console ];
        configuration.entropyDevices = @[ [[VZVirtioEntropyDeviceConfiguration alloc] init] ];
        configuration.memoryBalloonDevices = @[ [[VZVirtioTraditionalMemoryBalloonDeviceConfiguration alloc] init] ];

        NSMutableArray<VZDirectorySharingDeviceConfiguration*>* shares = [NSMutableArray array];
        for (const vmrelay::SharedFolder& folder : description.sharedFolders) {
            NSString* tag = string(folder.tag);
            if (![VZVirtioFileSystemDeviceConfiguration validateTag:tag error:&failure]) {
                vmrelay::setError(error, errorFrom(failure));
                return nullptr;
            }
            VZSharedDirectory* directory = [[VZSharedDirectory alloc] initWithURL:fileURL(folder.path, YES)
                                                                         readOnly:folder.readOnly];
            VZVirtioFileSystemDeviceConfiguration* share = [[VZVirtioFileSystemDeviceConfiguration alloc] initWithTag:tag];
            share.share = [[VZSingleDirectoryShare alloc] initWithDirectory:directory];
            [shares addObject:share];
        }
        configuration.directorySharingDevices = shares;
        configuration.socketDevices = @[ [[VZVirtioSocketDeviceConfiguration alloc] init] ];

        if (![configuration validateWithError:&failure]) {
            vmrelay::setError(error, errorFrom(failure));
            return nullptr;
        }
        VZVirtualMachine* machine = [[VZVirtualMachine alloc] initWithConfiguration:configuration
                                                                              queue:nativeQueue(queue)];
        VmrelayMachineDelegate* delegate = [[VmrelayMachineDelegate alloc] init];
        delegate->onStop = std::move(onStop);
        return std::make_unique<VzMachine>(machine, delegate);
    }
}

} // namespace vmmacos
