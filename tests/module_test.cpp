// The built plug-in loads as the host loads it and exports kobFunction alone.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/block_host.h"

namespace {

// Names of the symbols that a 64-bit ELF file defines in its dynamic symbol table.
std::vector<std::string> definedDynamicSymbols(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  std::vector<std::string> names;
  // A file that cannot be opened also ends here with no bytes, so the caller gets an empty list
  // and its comparison fails.
  if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  for (int i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    std::memcpy(&section, bytes.data() + header.e_shoff + i * header.e_shentsize, sizeof section);
    if (section.sh_type != SHT_DYNSYM) continue;
    Elf64_Shdr strings;
    // For a symbol table section, sh_link is the index of the section that holds its names. The
    // headers are copied out with memcpy because a byte buffer promises no alignment for these
    // structs.
    std::memcpy(&strings, bytes.data() + header.e_shoff + section.sh_link * header.e_shentsize,
                sizeof strings);
    for (size_t offset = 0; offset + sizeof(Elf64_Sym) <= section.sh_size;
         offset += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes.data() + section.sh_offset + offset, sizeof symbol);
      const int binding = ELF64_ST_BIND(symbol.st_info);
      // Undefined symbols are imports from elsewhere and local ones cannot be linked to from
      // outside, so neither counts as an export.
      if (symbol.st_shndx == SHN_UNDEF || binding == STB_LOCAL) continue;
      names.emplace_back(bytes.data() + strings.sh_offset + symbol.st_name);
    }
  }
  return names;
}

TEST(Module, ExportsExactlyKobFunction) {
  EXPECT_EQ(definedDynamicSymbols(MELQUARVENT_MODULE_PATH),
            std::vector<std::string>{"kobFunction"});
}

TEST(Module, LoadsWithDlopenAndAnswersAMethodCall) {
  void* library = dlopen(MELQUARVENT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<KobEntry>(dlsym(library, "kobFunction"));
  ASSERT_NE(entry, nullptr);
  {
    // The host has a block of its own so that it is destroyed before dlclose, after which its
    // entry pointer may lead to unmapped code.
    plenvask::kit::BlockHost host(entry);
    EXPECT_EQ(host.call(105).errorMessage, "Invalid flag encountered in plenvask");
  }
  dlclose(library);
}

}  // namespace
