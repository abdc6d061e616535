/*
 * Formats an error number as the system's description plus the number, and writes a buffer to a
 * descriptor until every byte has gone out.
 */
#include "core/base/os_error.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vantle {

std::string os_error_text(int error_number) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

Error os_error(int error_number) {
  return Error(os_error_text(error_number));
}

Result<Unit> write_all(int fd, const void* data, std::size_t size) {
  const auto* next = static_cast<const unsigned char*>(data);
  // A write may take fewer bytes than asked. For example, 10 bytes with a write of 4 leaves 6,
  // starting at offset 4. EINTR retries the same range, and any other error returns errno's text.
  while (size > 0) {
    const ssize_t n = ::write(fd, next, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    next += n;
    size -= static_cast<std::size_t>(n);
  }
  return Unit{};
}

}  // namespace vantle
