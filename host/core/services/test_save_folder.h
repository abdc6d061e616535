// A file dialog for unattended runs (benchmarks under automation): the save
// panel is not shown and answers a fixed folder plus the suggested file name;
// picking files goes to the real dialog.
#pragma once

#include <string>

#include "core/services/services.h"

namespace vantle {

class TestSaveFolderDialog final : public FileDialog {
 public:
  // `inner` must outlive this dialog.
  TestSaveFolderDialog(FileDialog& inner, std::string folder) : inner_(inner), folder_(std::move(folder)) {}

  std::optional<std::string> save_file(const SaveFileRequest& request) override;
  std::vector<std::string> pick_files(const std::string& title) override { return inner_.pick_files(title); }

 private:
  FileDialog& inner_;
  std::string folder_;
};

}  // namespace vantle
