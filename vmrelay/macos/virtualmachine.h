/*
 * Declares how the guest machine is created and its limits are read, purely in vmrelay types.
 */
#pragma once

// The guest machine through the Virtualization framework.
#include "vmplatform.h"

namespace vmmacos {

// chooseProcessorCount and chooseMemorySize fit their defaults to limits of this type.
vmrelay::VmLimits virtualMachineLimits();

// The caller owns the returned machine.
std::unique_ptr<vmrelay::VirtualMachine> createVirtualMachine(const vmrelay::VmDescription& description,
                                                              vmrelay::WorkQueuePtr queue,
                                                              vmrelay::VmPlatform::StopNotification onStop,
                                                              vmrelay::VmError* error);

} // namespace vmmacos
