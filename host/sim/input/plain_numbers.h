// The fast path of text inputs: a line of plain numbers, separated by
// blanks, or by single commas with blanks around them or not, read straight
// from the line.
#ifndef PLENVASK_SIM_INPUT_PLAIN_NUMBERS_H
#define PLENVASK_SIM_INPUT_PLAIN_NUMBERS_H

#include <cstddef>
#include <string_view>
#include <vector>

namespace plenvask::sim {

// Reads exactly count numbers of line into parts, correctly rounded to
// double or to single; false as soon as anything else is met (a sign '+', a
// range error, a misplaced comma, blanks alone between two values of a line
// with commas, a word for a non-finite value other than nan, inf and -inf,
// another count), leaving the line to the field splitter, which gives the
// messages.
bool parsePlainDoubles(std::string_view line, size_t count, std::vector<double>& parts);
bool parsePlainFloats(std::string_view line, size_t count, std::vector<double>& parts);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_PLAIN_NUMBERS_H
