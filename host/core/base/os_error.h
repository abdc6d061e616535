// The one place that turns an operating-system error number into text, and
// the one loop that writes a whole buffer to a file descriptor.
#pragma once

#include <cstddef>
#include <string>

#include "core/base/result.h"

namespace vantle {

// "<system description> (os error <n>)", e.g. "No such file or directory (os error 2)".
std::string os_error_text(int error_number);
Error os_error(int error_number);

// Writes all `size` bytes, again after a short write or an interrupted call.
Result<Unit> write_all(int fd, const void* data, std::size_t size);

}  // namespace vantle
