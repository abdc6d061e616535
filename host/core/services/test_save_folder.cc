/*
 * Answers the save panel with the fixed folder joined to the suggested name, never showing it.
 */
#include "core/services/test_save_folder.h"

namespace vantle {

std::optional<std::string> TestSaveFolderDialog::save_file(const SaveFileRequest& request) {
  if (folder_.empty() || folder_.back() == '/') return folder_ + request.suggested_name;
  return folder_ + "/" + request.suggested_name;
}

}  // namespace vantle
