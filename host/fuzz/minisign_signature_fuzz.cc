// libFuzzer target: minisign signature files, as text and as Base64, and the
// verification of a parsed signature (which must never succeed for a key
// that did not sign).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/update/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantle::minisign;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (auto parsed : {parse_signature(text), parse_signature_base64(text)}) {
    if (!parsed.ok()) continue;
    PublicKey key;
    key.key_id = parsed->key_id;  // a key that matches the id but never signed anything
    auto verifier = Verifier::create(key, parsed.value());
    if (!verifier.ok()) __builtin_trap();
    verifier->update(data, size);
    if (verifier->finish().ok()) __builtin_trap();
  }
  return 0;
}
