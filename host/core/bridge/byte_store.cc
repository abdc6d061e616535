/*
 * Parks outgoing byte arrays under random paths so they can be fetched once. Each park first
 * sweeps out entries older than a minute, and take removes the entry it returns.
 */
#include "core/bridge/byte_store.h"

#include <random>

namespace vantle {

// Reads four 32-bit words from std::random_device and writes each as eight hex digits, lowest
// nibble first; for example, 0x1234abcd becomes "dcba4321".
std::string random_token() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j) token.push_back(kHex[(word >> (j * 4)) & 0xf]);
  }
  return token;
}

std::string ByteStore::park(std::vector<std::uint8_t> bytes) {
  const auto now = std::chrono::steady_clock::now();
  // The token is drawn before the lock is taken, so that drawing random words does not hold up
  // other callers.
  std::string path = std::string(kPathPrefix) + random_token();
  std::lock_guard lock(mutex_);
  // Expiry happens only here: an entry outlives its minute until the next park.
  for (auto it = parked_.begin(); it != parked_.end();) {
    if (now - it->second.parked_at > std::chrono::minutes(1))
      it = parked_.erase(it);
    else
      ++it;
  }
  // On a token collision, the older entry would be overwritten.
  parked_[path] = Parked{std::move(bytes), now};
  return path;
}

std::optional<std::vector<std::uint8_t>> ByteStore::take(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto it = parked_.find(path);
  if (it == parked_.end()) return std::nullopt;
  auto bytes = std::move(it->second.bytes);
  parked_.erase(it);
  return bytes;
}

}  // namespace vantle
