// Loading a plug-in library and finding its entry.
#include "sim/engine/plugin_library.h"

#include <dlfcn.h>

#include "sim/base/errors.h"

namespace plenvask::sim {

std::string pluginNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

PluginLibrary::PluginLibrary(const std::string& path) : name_(pluginNameOf(path)) {
  // A name without a slash would be searched for on the library path; the
  // user means the file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw InputError("cannot load '" + path + "': " + (reason != nullptr ? reason : "unknown"));
  }
  void* symbol = dlsym(handle_, "kobFunction");
  if (symbol == nullptr) {
    dlclose(handle_);
    throw InputError("cannot load '" + path + "': it has no kobFunction");
  }
  entry_ = reinterpret_cast<KobEntry>(symbol);
}

PluginLibrary::~PluginLibrary() {
  dlclose(handle_);
}

}  // namespace plenvask::sim
