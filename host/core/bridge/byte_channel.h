// The bridge's byte channel; the web view implements it.
#pragma once

#include <cstdint>

#include "core/base/unique_fd.h"

namespace vantle {

// Carries open files to the page beside the command bridge, so that their
// bytes reach it in binary without passing through this process.
class ByteChannel {
 public:
  virtual ~ByteChannel() = default;
  // Any thread. Whether the page's side can take files now.
  virtual bool ready() const = 0;
  // Main thread. Hands `file` (open for reading, at its start) to the page,
  // which matches it to the command answer that names `id`. Files sent while
  // the page is gone are dropped.
  virtual void send(std::uint64_t id, UniqueFd file) = 0;
};

}  // namespace vantle
