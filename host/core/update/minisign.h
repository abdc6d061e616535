// Minisign signatures: parsing of public keys and signature files, and
// verification of a file against them (Ed25519 over the BLAKE2b-512 hash of
// the file, or over the file itself in the legacy form; then the global
// signature over the signature and its trusted comment).
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace vantle::minisign {

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class Hashing { kPrehashed, kLegacy };

struct Signature {
  Hashing hashing = Hashing::kPrehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// `text` is a public-key file (a comment line, then the key line) or its key
// line alone.
Result<PublicKey> parse_public_key(std::string_view text);
// `base64` is the Base64 text of a public-key file, as the build setting holds it.
Result<PublicKey> parse_public_key_base64(std::string_view base64);

// `text` is a signature file: untrusted comment, signature line, trusted
// comment, global signature line.
Result<Signature> parse_signature(std::string_view text);
Result<Signature> parse_signature_base64(std::string_view base64);

// Incremental verification of one file's bytes.
class Verifier {
 public:
  // Fails when the signature was made with another key.
  static Result<Verifier> create(const PublicKey& key, const Signature& signature);
  void update(const std::uint8_t* data, std::size_t size);
  // Succeeds only if both the file's signature and the global signature hold.
  Result<Unit> finish();

 private:
  Verifier(const PublicKey& key, const Signature& signature);
  PublicKey key_;
  Signature signature_;
  std::string legacy_message_;
  crypto_generichash_blake2b_state hash_state_;
};

// Checks the global signature over `signature` and its trusted comment alone,
// so that the comment can be relied on before the file is read. The file's own
// signature is not checked here (Verifier does both).
Result<Unit> verify_trusted_comment(const PublicKey& key, const Signature& signature);

// Verifies the file at `path`, read in chunks.
Result<Unit> verify_file(const PublicKey& key, const Signature& signature, const std::string& path);

// Base64 decoding (standard alphabet, padding required).
Result<std::string> base64_decode(std::string_view text);

}  // namespace vantle::minisign
