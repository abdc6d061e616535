// The drafts of unsaved edits, kept in the data folder so that a crash, a
// kill or a power cut does not lose them.
//
// Each owner (an environment, a server address and a user id) has its own
// folder under the drafts folder, named by a hash of the three, so that one
// user's drafts are never listed for another and no owner text reaches a
// path. A draft is one file per record, named by the record's id, holding
// the text the page hands over (the host does not read it). Folders are
// created with mode 0700, files with mode 0600, and every write goes through
// a temporary file that one rename puts in place: a draft is always whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace vantle {

struct DraftOwner {
  std::string environment;
  std::string server;
  std::string user;
};

struct StoredDraft {
  std::string id;
  std::string text;
};

// The largest draft the folder keeps, and the most drafts one listing gives.
inline constexpr std::size_t kMaxDraftBytes = 1024 * 1024;
inline constexpr std::size_t kMaxDrafts = 256;
// The longest record id a draft may be named by.
inline constexpr std::size_t kMaxDraftIdLength = 128;

// Whether `id` may name a draft file: 1 to kMaxDraftIdLength letters, digits,
// '-' or '_' (no dot, no slash: a name can never leave the owner's folder).
bool is_draft_id(const std::string& id);

// The owner's folder name: 64 hexadecimal digits.
std::string draft_owner_folder(const DraftOwner& owner);

// Blocks on the file system; any thread. Calls for one owner and id must not
// overlap (the page sends them one after another).
class DraftFolder {
 public:
  // `root` is the drafts folder (created when first written).
  explicit DraftFolder(std::string root) : root_(std::move(root)) {}
  const std::string& root() const { return root_; }

  // Replaces the owner's draft of `id` with `text` (at most kMaxDraftBytes).
  // On failure the earlier draft, if any, is as it was.
  Result<Unit> write(const DraftOwner& owner, const std::string& id, const std::string& text) const;
  // The owner's drafts, in name order; none when the owner has no folder.
  // Files that are not drafts (leftover temporary files, other names, files
  // over the size limit) are passed over; temporary files are removed.
  Result<std::vector<StoredDraft>> list(const DraftOwner& owner) const;
  // Removes the owner's draft of `id`; removing one that is absent succeeds.
  Result<Unit> remove(const DraftOwner& owner, const std::string& id) const;

 private:
  // The owner's folder, created (with the drafts folder) when `create`.
  Result<std::string> owner_folder(const DraftOwner& owner, bool create) const;
  std::string root_;
};

}  // namespace vantle
