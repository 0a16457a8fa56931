// A plug-in library loaded with dlopen, and the name the host gives it.
#ifndef PLENVASK_SIM_ENGINE_PLUGIN_LIBRARY_H
#define PLENVASK_SIM_ENGINE_PLUGIN_LIBRARY_H

#include <string>

#include "plenvask/kob.h"

namespace plenvask::sim {

// The file name without directory and without its last suffix:
// "build/melquarvent.so" gives "melquarvent".
std::string pluginNameOf(const std::string& path);

class PluginLibrary {
 public:
  // Loads the library and finds kobFunction; throws InputError when either fails.
  explicit PluginLibrary(const std::string& path);
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary();

  KobEntry entry() const { return entry_; }
  // The name passed to the block as sfcnName.
  const std::string& name() const { return name_; }

 private:
  void* handle_ = nullptr;
  KobEntry entry_ = nullptr;
  std::string name_;
};

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_ENGINE_PLUGIN_LIBRARY_H
