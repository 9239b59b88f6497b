// Sockets as both ends use them: addresses, non-blocking TCP, a send that
// never raises SIGPIPE. Internal to the remote part; POSIX.
#pragma once

#include <cstdint>
#include <string>

struct sockaddr;

namespace vorlik {
namespace remote {

std::string addressText(const sockaddr* address); // "1.2.3.4" or "::1"
std::uint16_t addressPort(const sockaddr* address);
bool setNonBlocking(int fd);
long sendSome(int fd, const char* bytes, std::size_t size); // -1 error, else bytes sent (maybe 0)

} // namespace remote
} // namespace vorlik
