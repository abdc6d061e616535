// The command table: every command the bridge answers. Each concern lists its
// own commands beside its code; the table gathers the lists.
#pragma once

#include <vector>

#include "core/bridge/command.h"

namespace vantle {

// All of the lists below.
std::vector<Command> command_table();

// `pick_files` and `read_file_bytes` (bridge/file_commands.cc).
std::vector<Command> file_commands();
// `upload_file` (upload/upload_commands.cc).
std::vector<Command> upload_commands();
// `export_report_pdf` (pdf/pdf_commands.cc).
std::vector<Command> pdf_commands();
// The six native-support commands (native_support/native_support_commands.cc).
std::vector<Command> native_support_commands();
// Application information, host events, the window, the link opener and the
// process: "plugin:app|...", "plugin:event|...", "plugin:window|...",
// "plugin:opener|...", "plugin:process|..." (bridge/platform_commands.cc).
std::vector<Command> platform_commands();
// "plugin:updater|..." (update/updater_commands.cc).
std::vector<Command> updater_commands();
// `store_access_token` and `remove_access_token` (secrets/token_commands.cc).
std::vector<Command> token_commands();
// `drafts_write`, `drafts_list` and `drafts_remove` (drafts/draft_commands.cc).
std::vector<Command> draft_commands();

}  // namespace vantle
