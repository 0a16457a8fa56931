// Copies of a library, and libraries loaded for a check.
#include "validate/library_copy.h"

#include <dlfcn.h>

#include <cstdlib>
#include <stdexcept>

namespace plenvask::validate {

// Gives a library file a second, separate identity and ties dlopen handles to objects. A copy has
// its own path and inode, so dlopen loads it apart from the source, with its own static data.
LibraryCopy::LibraryCopy(const std::string& source, const std::string& fileName) {
  std::string pattern = (std::filesystem::temp_directory_path() / "plenvask-validate-XXXXXX");
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary directory for a copy of the library");
  directory_ = pattern;
  path_ = (directory_ / fileName).string();
  std::filesystem::copy_file(source, path_);
}

LibraryCopy::~LibraryCopy() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

LoadedLibrary::LoadedLibrary(const std::string& path) {
  // Without a slash dlopen would search the system's library paths, so "block.so" becomes
  // "./block.so".
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : "unknown reason";
  }
}

LoadedLibrary::~LoadedLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

KobEntry LoadedLibrary::entry() const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<KobEntry>(dlsym(handle_, "kobFunction"));
}

}  // namespace plenvask::validate
