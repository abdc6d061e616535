// libFuzzer target: minisign public keys, as a key file and as the Base64
// text of one (the build setting's form).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/update/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantle::minisign;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)parse_public_key(text);
  (void)parse_public_key_base64(text);
  (void)base64_decode(text);
  return 0;
}
