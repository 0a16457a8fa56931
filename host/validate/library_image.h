// What a plug-in library holds: the symbols its file exports, and the
// read-only ranges of its image once loaded.
#ifndef PLENVASK_VALIDATE_LIBRARY_IMAGE_H
#define PLENVASK_VALIDATE_LIBRARY_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plenvask::validate {

// The names of the symbols the ELF file defines in its dynamic symbol table
// (global and weak, of any type but sections and files). nullopt with
// error set when the file is no 64-bit ELF file or cannot be read.
std::optional<std::vector<std::string>> exportedSymbols(const std::string& path,
                                                        std::string& error);

// The loaded image of the library that holds a given address.
class LoadedImage {
 public:
  // The image of the object holding address (a symbol of the library);
  // nullopt when none holds it.
  static std::optional<LoadedImage> holding(const void* address);
  // Bytes from address to the end of the read-only range holding it; 0 when
  // it lies in no read-only range of this image.
  size_t readOnlyBytesFrom(const void* address) const;
  const std::string& file() const { return file_; }

 private:
  struct Range {
    uintptr_t begin, end;
  };
  std::string file_;
  std::vector<Range> readOnly_;
};

}  // namespace plenvask::validate

#endif  // PLENVASK_VALIDATE_LIBRARY_IMAGE_H
