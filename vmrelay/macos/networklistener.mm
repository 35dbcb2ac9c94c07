#include "networklistener.h"

#include "dispatchprimitives.h"

#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <string>
#include <vector>

namespace vmmacos {

using vmrelay::Content;
using vmrelay::VmError;

namespace {

std::string text(CFStringRef string)
{
    if (!string)
        return {};
    const CFIndex length = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(length));
    if (!CFStringGetCString(string, buffer.data(), length, kCFStringEncodingUTF8))
        return {};
    return buffer.data();
}

// Keeps received bytes alive while the relay walks their regions.
struct ReceivedData {
    dispatch_data_t data;
};

} // namespace

VmError errorFrom(nw_error_t error)
{
    VmError result{"nw", static_cast<long>(nw_error_get_error_code(error)), {}};
    switch (nw_error_get_error_domain(error)) {
    case nw_error_domain_posix: result.domain = "NSPOSIXErrorDomain"; break;
    case nw_error_domain_dns: result.domain = "kDNSServiceErrorDomain"; break;
    case nw_error_domain_tls: result.domain = "NSOSStatusErrorDomain"; break;
    default: break;
    }
    if (CFErrorRef cfError = nw_error_copy_cf_error(error)) {
        if (CFStringRef description = CFErrorCopyDescription(cfError)) {
            result.description = text(description);
            CFRelease(description);
        }
        CFRelease(cfError);
    }
    return result;
}

void NetworkConnection::setQueue(vmrelay::WorkQueuePtr queue)
{
    queue_ = nativeQueue(queue);
    nw_connection_set_queue(connection_, queue_);
}

void NetworkConnection::setStateHandler(std::function<void(vmrelay::ConnectionState)> handler)
{
    nw_connection_set_state_changed_handler(connection_, ^(nw_connection_state_t state, nw_error_t) {
      switch (state) {
      case nw_connection_state_ready: handler(vmrelay::ConnectionState::Ready); break;
      case nw_connection_state_failed: handler(vmrelay::ConnectionState::Failed); break;
      case nw_connection_state_cancelled: handler(vmrelay::ConnectionState::Cancelled); break;
      default: break;
      }
    });
}

void NetworkConnection::start()
{
    nw_connection_start(connection_);
}

void NetworkConnection::receive(std::size_t minimum, std::size_t maximum, ReceiveCompletion completion)
{
    nw_connection_receive(connection_, static_cast<uint32_t>(minimum), static_cast<uint32_t>(maximum),
                          ^(dispatch_data_t content, nw_content_context_t, bool isComplete, nw_error_t error) {
                            Content received;
                            if (content) {
                                auto owner = std::make_shared<ReceivedData>();
                                owner->data = content;
                                __block std::vector<Content::Region> regions;
                                dispatch_data_apply(content, ^bool(dispatch_data_t, size_t, const void* buffer,
                                                                   size_t size) {
                                  regions.push_back({static_cast<const char*>(buffer), size});
                                  return true;
                                });
                                received = Content(std::move(regions), owner);
                            }
                            std::optional<VmError> failure;
                            if (error)
                                failure = errorFrom(error);
                            completion(received, isComplete, failure);
                          });
}

void NetworkConnection::send(Content content, bool isComplete, SendCompletion completion)
{
    // Each region becomes dispatch data that keeps the block alive until it
    // is sent; the block is let go on this connection's queue.
    dispatch_data_t data = dispatch_data_empty;
    auto keep = std::make_shared<Content>(std::move(content));
    for (const Content::Region& region : keep->regions()) {
        auto owner = keep;
        dispatch_data_t piece = dispatch_data_create(region.data, region.size, queue_, ^{
          (void)owner;
        });
        data = dispatch_data_create_concat(data, piece);
    }
    nw_connection_send(connection_, data, NW_CONNECTION_DEFAULT_MESSAGE_CONTEXT, isComplete, ^(nw_error_t error) {
      std::optional<VmError> failure;
      if (error)
          failure = errorFrom(error);
      completion(failure);
    });
}

void NetworkConnection::cancel()
{
    nw_connection_cancel(connection_);
}

std::shared_ptr<NetworkListener> NetworkListener::create(const std::string& host, std::uint16_t port,
                                                         VmError* error)
{
    nw_parameters_t parameters =
        nw_parameters_create_secure_tcp(NW_PARAMETERS_DISABLE_PROTOCOL, NW_PARAMETERS_DEFAULT_CONFIGURATION);
    nw_parameters_set_reuse_local_address(parameters, true);
    nw_endpoint_t local = nw_endpoint_create_host(host.c_str(), std::to_string(port).c_str());
    nw_parameters_set_local_endpoint(parameters, local);
    nw_listener_t listener = nw_listener_create(parameters);
    if (!listener) {
        vmrelay::setError(error, VmError{"nw", 0, "cannot create listener"});
        return nullptr;
    }
    return std::make_shared<NetworkListener>(listener);
}

void NetworkListener::setQueue(vmrelay::WorkQueuePtr queue)
{
    nw_listener_set_queue(listener_, nativeQueue(queue));
}

void NetworkListener::setNewConnectionHandler(std::function<void(vmrelay::TcpConnectionPtr)> handler)
{
    nw_listener_set_new_connection_handler(listener_, ^(nw_connection_t connection) {
      handler(std::make_shared<NetworkConnection>(connection));
    });
}

void NetworkListener::setStateHandler(
    std::function<void(vmrelay::ListenerState, std::optional<VmError>)> handler)
{
    nw_listener_set_state_changed_handler(listener_, ^(nw_listener_state_t state, nw_error_t error) {
      std::optional<VmError> failure;
      if (error)
          failure = errorFrom(error);
      switch (state) {
      case nw_listener_state_ready: handler(vmrelay::ListenerState::Ready, failure); break;
      case nw_listener_state_failed: handler(vmrelay::ListenerState::Failed, failure); break;
      case nw_listener_state_cancelled: handler(vmrelay::ListenerState::Cancelled, failure); break;
      default: break;
      }
    });
}

void NetworkListener::start()
{
    nw_listener_start(listener_);
}

std::uint16_t NetworkListener::port() const
{
    return nw_listener_get_port(listener_);
}

void NetworkListener::cancel()
{
    nw_listener_cancel(listener_);
}

} // namespace vmmacos
