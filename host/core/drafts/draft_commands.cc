// `drafts_write`, `drafts_list` and `drafts_remove`: the page keeps the
// drafts of its unsaved edits in the data folder (draft_folder.h). Each call
// names the owner (environment, server address, user id) whose folder it
// reaches; ids that could name anything but a draft file are refused.
#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/drafts/draft_folder.h"

namespace vantle {

namespace {

// The owner texts only feed a hash; the limit keeps a call small.
constexpr std::size_t kMaxOwnerText = 2048;

struct OwnerArgs {
  static constexpr const char* kTypeName = "struct DraftOwner";
  DraftOwner owner;
  static OwnerArgs decode(ArgReader& r) {
    std::string environment = r.text("environment").value_or("");
    std::string server = r.text("server").value_or("");
    return {{environment, server, r.text("user").value_or("")}};
  }
};

struct DraftListArgs {
  OwnerArgs owner;
  static DraftListArgs decode(ArgReader& r) { return {r.record<OwnerArgs>("owner").value_or(OwnerArgs{})}; }
};

struct DraftRemoveArgs {
  OwnerArgs owner;
  std::string id;
  static DraftRemoveArgs decode(ArgReader& r) {
    OwnerArgs owner = r.record<OwnerArgs>("owner").value_or(OwnerArgs{});
    return {owner, r.text("id").value_or("")};
  }
};

struct DraftWriteArgs {
  OwnerArgs owner;
  std::string id;
  std::string text;
  static DraftWriteArgs decode(ArgReader& r) {
    DraftRemoveArgs key = DraftRemoveArgs::decode(r);
    return {key.owner, key.id, r.text("text").value_or("")};
  }
};

Result<const DraftFolder*> folder_for(const OwnerArgs& args, Services& services) {
  const DraftOwner& owner = args.owner;
  if (owner.environment.empty() || owner.server.empty() || owner.user.empty())
    return Error("the draft's owner needs an environment, a server and a user");
  if (owner.environment.size() > kMaxOwnerText || owner.server.size() > kMaxOwnerText ||
      owner.user.size() > kMaxOwnerText)
    return Error("the draft's owner is too long");
  if (!services.drafts) return Error("drafts are not available");
  return services.drafts;
}

Result<Answer> drafts_write(const DraftWriteArgs& args, Services& services) {
  auto folder = folder_for(args.owner, services);
  if (!folder.ok()) return folder.error();
  auto written = folder.value()->write(args.owner.owner, args.id, args.text);
  if (!written.ok()) return written.error();
  return Answer::of(nullptr);
}

Result<Answer> drafts_list(const DraftListArgs& args, Services& services) {
  auto folder = folder_for(args.owner, services);
  if (!folder.ok()) return folder.error();
  auto drafts = folder.value()->list(args.owner.owner);
  if (!drafts.ok()) return drafts.error();
  Json list = Json::array();
  for (const auto& draft : drafts.value()) list.push_back({{"id", draft.id}, {"text", draft.text}});
  return Answer::of(std::move(list));
}

Result<Answer> drafts_remove(const DraftRemoveArgs& args, Services& services) {
  auto folder = folder_for(args.owner, services);
  if (!folder.ok()) return folder.error();
  auto removed = folder.value()->remove(args.owner.owner, args.id);
  if (!removed.ok()) return removed.error();
  return Answer::of(nullptr);
}

}  // namespace

std::vector<Command> draft_commands() {
  // On a worker: file writes never hold the window's thread.
  return {
      command<DraftWriteArgs>("drafts_write", RunsOn::kWorker, drafts_write),
      command<DraftListArgs>("drafts_list", RunsOn::kWorker, drafts_list),
      command<DraftRemoveArgs>("drafts_remove", RunsOn::kWorker, drafts_remove),
  };
}

}  // namespace vantle
