// Reading a library's dynamic symbol table, and the ranges of its loaded image.
#include "validate/library_image.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace plenvask::validate {

namespace {

// Answers two questions about a library from different sources. The exported names are read from
// the section headers of the file on disk, without loading it, with each structure copied out
// through a bounds check. The read-only ranges come from the dynamic loader's program headers, so
// they are real addresses and hold only while the library stays loaded.
template <class T>
bool readAt(const std::vector<char>& file, size_t offset, T& value) {
  // Subtracting after the first test avoids an overflow in offset plus size: offset 100 in a
  // 120-byte file leaves 20 bytes, too few for a 64-byte header.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return true;
}

// An undefined section index marks a symbol that the library imports; local symbols are dropped by
// their binding.
bool isExport(const Elf64_Sym& symbol) {
  const unsigned binding = ELF64_ST_BIND(symbol.st_info);
  const unsigned type = ELF64_ST_TYPE(symbol.st_info);
  return symbol.st_shndx != SHN_UNDEF && symbol.st_name != 0 &&
         (binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE) &&
         type != STT_SECTION && type != STT_FILE;
}

}  // namespace

std::optional<std::vector<std::string>> exportedSymbols(const std::string& path,
                                                        std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  Elf64_Ehdr header{};
  // A file that cannot be opened reads as empty and so ends here too, with the same error text.
  if (!readAt(file, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64) {
    error = "not a 64-bit ELF file";
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section{}, strings{};
    // A table that runs past the end of the file ends the search; the names found so far are still
    // returned.
    if (!readAt(file, header.e_shoff + i * sizeof(Elf64_Shdr), section)) break;
    if (section.sh_type != SHT_DYNSYM || section.sh_entsize != sizeof(Elf64_Sym)) continue;
    // The sh_link of a symbol table is the section index of its string table.
    if (!readAt(file, header.e_shoff + section.sh_link * sizeof(Elf64_Shdr), strings)) break;
    // Entry 0 of an ELF symbol table is reserved, so the names start at 1.
    for (size_t s = 1; s < section.sh_size / sizeof(Elf64_Sym); ++s) {
      Elf64_Sym symbol{};
      if (!readAt(file, section.sh_offset + s * sizeof(Elf64_Sym), symbol)) break;
      if (!isExport(symbol) || symbol.st_name >= strings.sh_size) continue;
      const char* name = file.data() + strings.sh_offset + symbol.st_name;
      names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
    }
  }
  return names;
}

std::optional<LoadedImage> LoadedImage::holding(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
  LoadedImage image;
  image.file_ = info.dli_fname;
  // The loaded object of the same name: its read-only segments, and the
  // range that becomes read-only after relocation.
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* data) {
        LoadedImage& found = *static_cast<LoadedImage*>(data);
        // Returning 0 moves on to the next loaded object; the 1 below ends the walk once the match
        // is handled.
        if (object->dlpi_name == nullptr || found.file_ != object->dlpi_name) return 0;
        for (int i = 0; i < object->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = object->dlpi_phdr[i];
          const bool readOnlyLoad = header.p_type == PT_LOAD && (header.p_flags & PF_W) == 0;
          // The range made read-only after relocation lies inside a writable segment, so the first
          // test alone would miss it.
          if (!readOnlyLoad && header.p_type != PT_GNU_RELRO) continue;
          // Addresses in the headers are relative to the load base: base 0x7000, address 0x200 and
          // size 0x100 give 0x7200 up to but not including 0x7300.
          const uintptr_t begin = object->dlpi_addr + header.p_vaddr;
          found.readOnly_.push_back({begin, begin + header.p_memsz});
        }
        return 1;
      },
      &image);
  if (image.readOnly_.empty()) return std::nullopt;
  return image;
}

// Counts to the end of the first range that holds the address, without joining adjacent ranges:
// 0x7280 in 0x7200 to 0x7300 gives 0x80. Zero means that the address is in none of them.
size_t LoadedImage::readOnlyBytesFrom(const void* address) const {
  const auto at = reinterpret_cast<uintptr_t>(address);
  for (const Range& range : readOnly_)
    if (range.begin <= at && at < range.end) return range.end - at;
  return 0;
}

}  // namespace plenvask::validate
