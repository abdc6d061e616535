/*
 * Holds the fixed list of command names the window main may call and answers two questions about a
 * name: whether it is a platform command, meaning it begins with "plugin:", and whether it is on
 * the list. Two listed names, the access token commands, lack that prefix, so is_platform_command
 * is false for them while granted_to_main is true.
 */
#include "core/bridge/permissions.h"

#include <algorithm>
#include <iterator>

namespace vantle {

namespace {

// Matched by exact text, so a command added to the command table but not here makes
// granted_to_main answer false for it; order within the array does not matter.
constexpr std::string_view kGrant[] = {
    // Application information.
    "plugin:app|version",
    "plugin:app|name",
    "plugin:app|identifier",
    // Events.
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:event|emit",
    "plugin:event|emit_to",
    // Path utilities.
    "plugin:path|resolve_directory",
    "plugin:path|resolve",
    "plugin:path|normalize",
    "plugin:path|join",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|basename",
    "plugin:path|is_absolute",
    // Resources, menu and tray defaults.
    "plugin:resources|close",
    "plugin:menu|new",
    "plugin:tray|new",
    // Read-only window queries.
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximized",
    "plugin:window|is_minimized",
    "plugin:window|is_focused",
    "plugin:window|is_visible",
    "plugin:window|title",
    "plugin:window|inner_size",
    "plugin:window|scale_factor",
    // Window actions of the interface's own title bar.
    "plugin:window|minimize",
    "plugin:window|set_fullscreen",
    "plugin:window|close",
    "plugin:window|start_dragging",
    "plugin:window|start_resize_dragging",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|maximize",
    "plugin:window|unmaximize",
    "plugin:window|set_size",
    "plugin:window|set_position",
    "plugin:window|set_title",
    // Link opener.
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    // Process.
    "plugin:process|restart",
    "plugin:process|exit",
    // Self-update.
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|install",
    "plugin:updater|download_and_install",
    "plugin:updater|save_package",
    // Access tokens in the system's secret store.
    "store_access_token",
    "remove_access_token",
};

}  // namespace

bool is_platform_command(std::string_view command) {
  // rfind from position 0 looks only at the start: "plugin:app|version" is true,
  // "store_access_token" and "xplugin:..." are false.
  return command.rfind("plugin:", 0) == 0;
}

bool granted_to_main(std::string_view command) {
  // Linear, case-sensitive search over the whole array; a prefix or partial name never matches.
  return std::find(std::begin(kGrant), std::end(kGrant), command) != std::end(kGrant);
}

}  // namespace vantle
