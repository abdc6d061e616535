// Opener over GIO's default handlers.
#pragma once

#include "core/services/services.h"

namespace vantle::gtk {

class GioOpener final : public Opener {
 public:
  Result<Unit> open_url(const std::string& url) override;
  // Opens the folder that holds `path`.
  Result<Unit> reveal(const std::string& path) override;
};

}  // namespace vantle::gtk
