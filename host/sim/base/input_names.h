// The names a data input carries: its columns' (a table's header, a
// DataFrame's columns, a coordinate's labels), in the input's order, and the
// name of the column that stamps its steps. They travel from the reader to
// the session, which saves them with its state and hands them to the
// writers and to Python.
#ifndef PLENVASK_SIM_BASE_INPUT_NAMES_H
#define PLENVASK_SIM_BASE_INPUT_NAMES_H

#include <cstddef>
#include <string>
#include <vector>

namespace plenvask::sim {

struct InputNames {
  std::vector<std::string> columns;  // empty: the columns go by their places
  std::string stamps;                // the time stamps' column; empty: none

  bool operator==(const InputNames&) const = default;
};

// "'a', 'b' and 'c'": names quoted for a message, as quotedValue quotes them.
std::string quotedNames(const std::vector<std::string>& names);

// The places in present of each of saved's names, in saved's order: a
// continued run takes its columns by the names its state was saved with,
// whatever their order now. Throws InputError "LEAD the columns 'a' and 'b';
// this run's input has the columns 'b' and 'c'" when one of them is not
// there or is there twice (lead: "t.state: the state was saved with").
std::vector<size_t> columnsByName(const std::vector<std::string>& saved,
                                  const std::vector<std::string>& present, const std::string& lead);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_INPUT_NAMES_H
