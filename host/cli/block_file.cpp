// The default plug-in, found relative to the running program, and the file a
// plug-in is loaded from.
#include "cli/block_file.h"

#include <dlfcn.h>

#include <filesystem>

#include "cli/install_layout.h"
#include "sim/base/errors.h"
#include "sim/engine/plugin_library.h"

namespace plenvask::cli {

namespace {

// Joined to a folder when the program's location is known, and used bare when it isn't.
constexpr const char* PLUGIN_FILE = "melquarvent.so";

}  // namespace

std::string defaultBlockPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the program's own location there is no folder to join.
  if (error) return PLUGIN_FILE;
  const std::filesystem::path beside = program.parent_path() / PLUGIN_FILE;
  const std::filesystem::path installed =
      (program.parent_path() / INSTALLED_PLUGIN_DIR / PLUGIN_FILE).lexically_normal();
  // The installed copy is chosen only when none lies beside the program; an exists check that
  // fails counts as absent.
  if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error))
    return installed.string();
  return beside.string();
}

std::string loadedBlockFile(const std::string& block) {
  try {
    const sim::PluginLibrary library(block.empty() ? defaultBlockPath() : block);
    Dl_info info{};
    // dladdr maps the entry's address back to the file it was loaded from, and returns 0 on
    // failure.
    if (dladdr(reinterpret_cast<void*>(library.entry()), &info) == 0 || info.dli_fname == nullptr)
      return "";
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
    // If the path can't be resolved, the loader's own name for it is returned, possibly relative.
    return error ? std::string(info.dli_fname) : file.string();
  } catch (const sim::InputError&) {
    // Other exception types pass through to the caller.
    return "";
  }
}

}  // namespace plenvask::cli
