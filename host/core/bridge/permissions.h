// The permission grant of the window `main`: which platform commands
// ("plugin:<service>|<command>") the interface may call. The program's own
// commands need no grant.
#pragma once

#include <string_view>

namespace vantle {

bool is_platform_command(std::string_view command);
bool granted_to_main(std::string_view command);

}  // namespace vantle
