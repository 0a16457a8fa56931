// How the fields of a text input read before they are parsed: the words
// that stand for non-finite values in other programs, and the shapes of
// numbers, which never name a column.
#ifndef PLENVASK_SIM_INPUT_VALUE_WORDS_H
#define PLENVASK_SIM_INPUT_VALUE_WORDS_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace plenvask::sim {

// A word for a non-finite or missing value in any case, signed or not: nan,
// inf, infinity, na, n/a, #n/a, or nan(...) with a payload ("NaN",
// "-Infinity", "NA").
bool isNonFiniteWord(std::string_view text);

// The value of nan, inf or infinity in any case, signed or not, as tables
// write them ("NaN", "-Infinity", "INF"); a NaN is the quiet one, with the
// sign given. nullopt for any other text.
std::optional<double> nonFiniteValue(std::string_view text);

// " (write nan, inf or -inf)" for a non-finite word that the table reader
// does not take (nonFiniteValue), given where a floating dtype's value is
// expected; else "".
std::string_view nonFiniteHint(std::string_view text, int32_t dtype);

// Whether text has the shape of a number, whole or damaged: it starts (after
// an opening parenthesis) with a digit, a sign or a point ("1.2.3", "+-3",
// "(1+2j)"), or it is a decimal with a point once the letters l, I, O and o
// are read as the digits they resemble ("l.5").
bool looksLikeANumber(std::string_view text);

// Whether text has the shape of a date or a time of day: digits joined by
// '-' or '/' into a date ("2024-03-01", "03/01/2024"), or by ':' into a
// time ("10:00:00"), or both joined by 'T' or a blank.
bool looksLikeATimeStamp(std::string_view text);

// NumPy's text of a complex value, "(1+2j)", without its parentheses; text
// itself otherwise.
std::string_view withoutParentheses(std::string_view text);

// Whether a field of the first line may name a column: it is not empty, not
// a non-finite word, and has not the shape of a number.
bool mayNameAColumn(std::string_view text);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_INPUT_VALUE_WORDS_H
