/*
 * Reads minisign public keys and signature files into fixed-size fields and checks a file's bytes
 * against them with libsodium. Text is split into lines, and each key or signature line is
 * Base64-decoded and cut at fixed offsets: two bytes of algorithm tag, eight of key id, then the
 * key or the signature. Verifier::create refuses a signature whose key id differs from the key's,
 * update takes the file in any number of pieces, and finish checks the file signature before the
 * global signature over the trusted comment. verify_file drives that order over a file read in 64
 * KiB chunks.
 */
#include "core/update/minisign.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/base/os_error.h"
#include "core/base/unique_fd.h"

namespace vantle::minisign {

namespace {

// Prefixes compared against the first and third lines; the trusted comment is the text that
// follows kTrusted.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodium_ready() {
  // sodium_init runs once, on first use, in a function-local static; a negative result makes every
  // later caller fail with the initialisation error.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Splits on '\n', dropping a '\r' before it; a final newline ends the last line.
std::vector<std::string_view> lines_of(std::string_view text) {
  // For "a\r\nb\n\n" the result is "a", "b" and "": only one final newline is dropped, so a blank
  // line before it still counts and makes a line-count check fail.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A last line without a newline is kept, and then the loop ends.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string hex(const KeyId& id) {
  // Key ids are shown as minisign shows them: the 8 bytes little-endian, upper-case hex.
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // Index 7 is printed first, so the most significant byte of the little-endian id leads.
  for (int i = 7; i >= 0; --i) {
    out += digits[id[i] >> 4];
    out += digits[id[i] & 0xf];
  }
  return out;
}

}  // namespace

Result<std::string> base64_decode(std::string_view text) {
  if (!sodium_ready()) return Error("the cryptography library could not be initialised");
  // Three output bytes per four characters, plus slack for a short last group; the real decoded
  // length comes back in `length`.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // The end pointer must reach the end of the text, so characters where libsodium stops decoding
  // are refused rather than ignored.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return Error("not valid Base64 text");
  out.resize(length);
  return out;
}

Result<PublicKey> parse_public_key(std::string_view text) {
  auto lines = lines_of(text);
  std::string_view key_line;
  // A single line is taken as the bare key line; two lines need the untrusted comment first. A
  // trailing newline does not add a line.
  if (lines.size() == 1) {
    key_line = lines[0];
  } else if (lines.size() == 2 && lines[0].substr(0, kUntrusted.size()) == kUntrusted) {
    key_line = lines[1];
  } else {
    return Error("the update public key is not a minisign public key: expected a comment line and a key line");
  }
  auto raw = base64_decode(key_line);
  // 42 bytes: 2 of algorithm tag, 8 of key id, 32 of Ed25519 public key.
  if (!raw.ok() || raw->size() != 42)
    return Error("the update public key is not a minisign public key: the key line is not 42 bytes of Base64");
  // Only the "Ed" tag is accepted for keys, while signatures also accept "ED".
  if (raw->compare(0, 2, "Ed") != 0) return Error("the update public key uses an unknown signature algorithm");
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

// The Base64 wraps the whole file, comment line included; the decoded text is then parsed as a key
// file.
Result<PublicKey> parse_public_key_base64(std::string_view base64) {
  auto text = base64_decode(base64);
  if (!text.ok()) return Error("the update public key is not Base64 text");
  return parse_public_key(text.value());
}

Result<Signature> parse_signature(std::string_view text) {
  auto lines = lines_of(text);
  // Exactly four lines in a fixed order. A blank fifth line from an extra newline fails the count.
  if (lines.size() != 4 || lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
      lines[2].substr(0, kTrusted.size()) != kTrusted)
    return Error("the update signature is not a minisign signature file");
  auto raw = base64_decode(lines[1]);
  // 74 bytes: 2 of algorithm tag, 8 of key id, 64 of signature.
  if (!raw.ok() || raw->size() != 74) return Error("the update signature line is not 74 bytes of Base64");
  Signature sig;
  // "ED" marks a signature over the BLAKE2b-512 digest of the file, "Ed" one over the file's bytes
  // themselves.
  if (raw->compare(0, 2, "ED") == 0)
    sig.hashing = Hashing::kPrehashed;
  else if (raw->compare(0, 2, "Ed") == 0)
    sig.hashing = Hashing::kLegacy;
  else
    return Error("the update signature uses an unknown signature algorithm");
  std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
  std::memcpy(sig.signature.data(), raw->data() + 10, 64);
  // Kept as the text after the prefix; only the global signature covers it, checked in
  // verify_trusted_comment.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = base64_decode(lines[3]);
  if (!global.ok() || global->size() != 64)
    return Error("the update signature's global signature is not 64 bytes of Base64");
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

Result<Signature> parse_signature_base64(std::string_view base64) {
  auto text = base64_decode(base64);
  if (!text.ok()) return Error("the update signature is not Base64 text");
  return parse_signature(text.value());
}

Verifier::Verifier(const PublicKey& key, const Signature& signature) : key_(key), signature_(signature) {
  // The digest length is the BLAKE2b maximum, 64 bytes, as the prehashed form signs. The state is
  // set up even for legacy signatures, which never feed it.
  crypto_generichash_blake2b_init(&hash_state_, nullptr, 0, crypto_generichash_blake2b_BYTES_MAX);
}

Result<Verifier> Verifier::create(const PublicKey& key, const Signature& signature) {
  if (!sodium_ready()) return Error("the cryptography library could not be initialised");
  // The id comparison gives a clear error early; a relabelled id still fails the Ed25519 check in
  // finish.
  if (key.key_id != signature.key_id)
    return Error("the update was signed with another key (key id " + hex(signature.key_id) + ", expected " +
                 hex(key.key_id) + ")");
  return Verifier(key, signature);
}

void Verifier::update(const std::uint8_t* data, std::size_t size) {
  // Legacy signatures cover the raw bytes, so the whole file is kept in memory until finish.
  // Prehashed ones fold each piece into the running hash instead.
  if (signature_.hashing == Hashing::kLegacy)
    legacy_message_.append(reinterpret_cast<const char*>(data), size);
  else
    crypto_generichash_blake2b_update(&hash_state_, data, size);
}

Result<Unit> Verifier::finish() {
  int file_check;
  if (signature_.hashing == Hashing::kLegacy) {
    file_check = crypto_sign_verify_detached(signature_.signature.data(),
                                             reinterpret_cast<const unsigned char*>(legacy_message_.data()),
                                             legacy_message_.size(), key_.key.data());
  } else {
    std::array<std::uint8_t, crypto_generichash_blake2b_BYTES_MAX> digest{};
    // The hash state is finalised here, so finish belongs after the last of one file's bytes.
    crypto_generichash_blake2b_final(&hash_state_, digest.data(), digest.size());
    file_check =
        crypto_sign_verify_detached(signature_.signature.data(), digest.data(), digest.size(), key_.key.data());
  }
  // The file signature is checked first, so a mismatch is reported as such even when the comment
  // would also fail.
  if (file_check != 0) return Error("the update's signature does not match the downloaded file");
  return verify_trusted_comment(key_, signature_);
}

Result<Unit> verify_trusted_comment(const PublicKey& key, const Signature& signature) {
  if (!sodium_ready()) return Error("the cryptography library could not be initialised");
  // The trusted comment is covered by the global signature over signature + comment.
  std::string global_message(reinterpret_cast<const char*>(signature.signature.data()), 64);
  // The message is the 64 signature bytes followed by the comment text, without its prefix or
  // newline.
  global_message += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  key.key.data()) != 0)
    return Error("the update signature's trusted comment does not verify");
  return Unit{};
}

Result<Unit> verify_file(const PublicKey& key, const Signature& signature, const std::string& path) {
  auto verifier = Verifier::create(key, signature);
  if (!verifier.ok()) return verifier.error();
  // Key and id are checked before the file is opened, so a wrong key fails without touching the
  // path.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return os_error(errno);
  std::vector<std::uint8_t> buffer(1 << 16);
  while (true) {
    ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n < 0) {
      // A read interrupted by a signal is retried; any other error ends verification with the OS
      // error.
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    // n == 0 is end of file. An empty file reaches finish with no bytes at all.
    if (n == 0) break;
    verifier->update(buffer.data(), static_cast<std::size_t>(n));
  }
  return verifier->finish();
}

}  // namespace vantle::minisign
