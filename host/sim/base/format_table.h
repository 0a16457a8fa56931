// What the input and the output format tables share: their names for
// messages and help, a format by its name, and a file name's extension.
#ifndef PLENVASK_SIM_BASE_FORMAT_TABLE_H
#define PLENVASK_SIM_BASE_FORMAT_TABLE_H

#include <string>
#include <vector>

namespace plenvask::sim {

// "text, csv or npy".
template <class Format>
std::string formatNames(const std::vector<Format>& formats) {
  std::string names;
  for (size_t i = 0; i < formats.size(); ++i)
    names += std::string(i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + formats[i].name;
  return names;
}

// The format named so; null when none is.
template <class Format>
const Format* formatNamed(const std::vector<Format>& formats, const std::string& name) {
  for (const Format& format : formats)
    if (name == format.name) return &format;
  return nullptr;
}

// Whether path ends in extension and is more than it.
inline bool hasExtension(const std::string& path, const std::string& extension) {
  return path.size() > extension.size() &&
         path.compare(path.size() - extension.size(), extension.size(), extension) == 0;
}

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_FORMAT_TABLE_H
