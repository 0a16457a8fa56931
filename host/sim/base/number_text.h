// Exact reading and shortest round-trip writing of the numbers in signal
// files, option values, step output and the code-generation record.
#ifndef PLENVASK_SIM_BASE_NUMBER_TEXT_H
#define PLENVASK_SIM_BASE_NUMBER_TEXT_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plenvask::sim {

// A decimal (optionally signed, with or without exponent), or nan, inf, -inf,
// correctly rounded to T (double or float). The whole text must be the number.
std::optional<double> parseDouble(std::string_view text);
std::optional<float> parseFloat(std::string_view text);

// A complex value written A, Bi, A+Bi or A-Bi (j for i also accepted), each
// part read as by parseDouble or parseFloat.
struct ComplexValue {
  double re = 0.0;
  double im = 0.0;
};
std::optional<ComplexValue> parseComplex(std::string_view text, bool single);

// The smallest and largest value of a host integer or boolean data type id
// (boolean: 0 and 1); nullopt for the floating types.
struct IntegerRange {
  int64_t low = 0, high = 0;
};
std::optional<IntegerRange> integerRange(int32_t dtype);

// An integer of a host integer or boolean data type id, range checked
// (boolean: 0 or 1).
std::optional<int64_t> parseInteger(std::string_view text, int32_t dtype);

// The shortest decimal that reads back to the same value in its precision;
// nan (any NaN), inf, -inf for the non-finite values.
std::string formatDouble(double value);
std::string formatFloat(float value);

// One element of a host data type id held exactly in a double: floating types
// as above, integer types and boolean as decimal integers (a value that is
// no integer of 64 bits as a double).
std::string formatElement(int32_t dtype, double value);
// A complex element of that type: re+imi or re-imi.
std::string formatComplexElement(int32_t dtype, double re, double im);

// Host data type ids by name (double, single, int8, ..., boolean) and back.
std::optional<int32_t> dataTypeFromName(std::string_view name);
const char* dataTypeName(int32_t dtype);  // "unknown" for an unknown id
// The name with its article, for messages: "a double", "an int8".
std::string dataTypeWithArticle(int32_t dtype);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_NUMBER_TEXT_H
