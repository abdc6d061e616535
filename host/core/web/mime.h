// Content types of the files the interface build produces.
#pragma once

#include <string_view>

namespace vantle {

// The content type for a request path, decided by its extension (case-insensitive).
// Unknown extensions are "application/octet-stream".
std::string_view content_type_for(std::string_view path);

}  // namespace vantle
