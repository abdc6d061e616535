/*
 * Calls each concern's list function in turn and moves its commands into one vector, in the order
 * the lists are named.
 */
#include "core/bridge/command_table.h"

namespace vantle {

std::vector<Command> command_table() {
  std::vector<Command> table;
  for (auto list : {file_commands, upload_commands, pdf_commands, native_support_commands, platform_commands,
                    updater_commands, token_commands, draft_commands})
    for (auto& command : list()) table.push_back(std::move(command));
  return table;
}

}  // namespace vantle
