// The one place that turns an operating-system error number into text.
#pragma once

#include <string>

#include "core/base/result.h"

namespace vantle {

// "<system description> (os error <n>)", e.g. "No such file or directory (os error 2)".
std::string os_error_text(int error_number);
Error os_error(int error_number);

}  // namespace vantle
