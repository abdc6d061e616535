// libFuzzer target: the update manifest and the version order it feeds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/update/update_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantle;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto manifest = parse_update_manifest(text, "linux-x86_64");
  if (manifest.ok()) {
    auto offered = SemanticVersion::parse(manifest->version);
    if (!offered.ok()) __builtin_trap();  // the parser only passes semantic versions
    auto current = SemanticVersion::parse("0.1.30");
    // The order is antisymmetric.
    if (compare(offered.value(), current.value()) != -compare(current.value(), offered.value())) __builtin_trap();
  }
  auto version = SemanticVersion::parse(text);
  if (version.ok() && compare(version.value(), version.value()) != 0) __builtin_trap();
  return 0;
}
