// A copy of a plug-in library in a directory of its own, removed with the
// object, and a library loaded with dlopen.
#ifndef PLENVASK_VALIDATE_LIBRARY_COPY_H
#define PLENVASK_VALIDATE_LIBRARY_COPY_H

#include <filesystem>
#include <string>

#include "plenvask/kob.h"

namespace plenvask::validate {

class LibraryCopy {
 public:
  // Copies source to a fresh temporary directory as fileName; throws
  // std::runtime_error when it cannot.
  LibraryCopy(const std::string& source, const std::string& fileName);
  LibraryCopy(const LibraryCopy&) = delete;
  LibraryCopy& operator=(const LibraryCopy&) = delete;
  ~LibraryCopy();
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path directory_;
  std::string path_;
};

// A library loaded with RTLD_NOW | RTLD_LOCAL, closed with the object.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& path);
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  ~LoadedLibrary();
  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }  // dlerror's text when it did not load
  KobEntry entry() const;                              // kobFunction, or null

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_LIBRARY_COPY_H
