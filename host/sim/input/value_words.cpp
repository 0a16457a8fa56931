// Words and shapes of values, told apart from column names.
#include "sim/input/value_words.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "plenvask/host_constants.h"
#include "sim/base/number_text.h"

namespace plenvask::sim {

namespace {

// Sorts raw field text by its shape, before it is parsed as a value, into non-finite words, time
// stamps, numbers and possible column names. Character tests compare ASCII ranges directly, so the
// locale has no say in them. The column-name test builds on the word and number tests and takes
// only what both turn down. The hint for the user sets the wide list of words against the narrower
// set that has a value.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char lowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only text is lowered, so word has to be given in lower case already.
bool equalsIgnoringCase(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (lowerCase(text[i]) != word[i]) return false;
  return true;
}

// A decimal with a point whose digits include letters that resemble them.
bool isDecimalWithLettersForDigits(std::string_view text) {
  if (text.find('.') == std::string_view::npos) return false;
  std::string digits(text);
  bool replaced = false;
  for (char& c : digits) {
    if (c == 'l' || c == 'I') c = '1', replaced = true;
    if (c == 'O' || c == 'o') c = '0', replaced = true;
  }
  // A plain 1.5 replaces nothing and is turned down here, while l.5 becomes 1.5 and passes.
  return replaced && parseDouble(digits).has_value();
}

// Digits joined by any of the separators, two joins at least for a date;
// a time takes one (10:00).
bool isJoinedDigits(std::string_view text, std::string_view joins, size_t leastJoins) {
  size_t found = 0;
  bool digitBefore = false;
  for (char c : text) {
    if (isDigit(c)) {
      digitBefore = true;
    } else if (joins.find(c) != std::string_view::npos && digitBefore) {
      // Clearing digitBefore makes each join need a digit on both sides: 10::00 fails at its
      // second colon, and 10: at the final return.
      ++found, digitBefore = false;
    } else if (c != '.' || found == 0) {  // seconds may have a fraction
      return false;
    }
  }
  return digitBefore && found >= leastJoins;
}

}  // namespace

bool looksLikeATimeStamp(std::string_view text) {
  // A T or blank commits the text to the two-part form: 2024-03-01T10:00 passes with two joins and
  // then one, but 2024-03-01T fails on its empty time.
  const size_t split = text.find_first_of("T ");
  if (split != std::string_view::npos)
    return isJoinedDigits(text.substr(0, split), "-/", 2) &&
           isJoinedDigits(text.substr(split + 1), ":", 1);
  return isJoinedDigits(text, "-/", 2) || isJoinedDigits(text, ":", 1);
}

std::string_view withoutParentheses(std::string_view text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
    return text.substr(1, text.size() - 2);
  return text;
}

bool isNonFiniteWord(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  static constexpr std::array<std::string_view, 6> WORDS = {"nan", "inf", "infinity",
                                                            "na",  "n/a", "#n/a"};
  for (std::string_view word : WORDS)
    if (equalsIgnoringCase(text, word)) return true;
  // The shortest payload form is nan(), five characters long; the payload itself is not checked.
  return text.size() > 4 && equalsIgnoringCase(text.substr(0, 4), "nan(") && text.back() == ')';
}

std::optional<double> nonFiniteValue(std::string_view text) {
  // The sign is noted before it is stripped, because a NaN carries it too, through copysign.
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  if (equalsIgnoringCase(text, "nan"))
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
  if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  return std::nullopt;
}

std::string_view nonFiniteHint(std::string_view text, int32_t dtype) {
  const bool floating = dtype == DTYPE_DOUBLE || dtype == DTYPE_SINGLE;
  // For a floating dtype, na gets the hint, being a listed word without a value, while nan has one
  // and gets none.
  if (!floating || !isNonFiniteWord(text) || nonFiniteValue(text)) return "";
  return " (write nan, inf or -inf)";
}

bool looksLikeANumber(std::string_view text) {
  if (!text.empty() && text.front() == '(') text.remove_prefix(1);
  if (text.empty()) return false;
  const char lead = text.front();
  return isDigit(lead) || lead == '+' || lead == '-' || lead == '.' ||
         isDecimalWithLettersForDigits(text);
}

bool mayNameAColumn(std::string_view text) {
  // A date such as 2024-03-01 cannot name a column either, since its leading digit counts as a
  // number's shape.
  return !text.empty() && !isNonFiniteWord(text) && !looksLikeANumber(text) &&
         !parseComplex(text, false).has_value();
}

}  // namespace plenvask::sim
