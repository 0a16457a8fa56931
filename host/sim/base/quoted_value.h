// A value from the user's input quoted for a message: bytes that are not
// printable escaped, and a long value cut, so that a message stays short and
// cannot steer the terminal.
#ifndef PLENVASK_SIM_BASE_QUOTED_VALUE_H
#define PLENVASK_SIM_BASE_QUOTED_VALUE_H

#include <string>
#include <string_view>

namespace plenvask::sim {

// Longest part of a value that a message shows; a longer value is cut there
// and "..." follows.
constexpr size_t QUOTED_VALUE_LIMIT = 40;

// 'TEXT' with NUL as \0, other control bytes, DEL and bytes above 0x7e as
// \xHH, and a backslash as \\; cut after QUOTED_VALUE_LIMIT bytes of text.
std::string quotedValue(std::string_view text);

// The whole text with the same escapes and no quotes, for a message made by
// a library from the user's arguments.
std::string escapedText(std::string_view text);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_QUOTED_VALUE_H
