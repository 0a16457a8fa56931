// Fuzz target: the simulation program's input reader. Random bytes, or text
// made of numbers, separators, comments and junk, read as a signal file (any
// element format, width given or taken from the first line) or as a reset
// file. Every file must be read exactly (each value is what the C library
// reads from its text, bit for bit) or refused with "FILE:LINE: reason",
// where every data line before LINE reads cleanly on its own. Now and then
// the whole program runs on the file: it must then exit 0 with one output
// line per step, or 2 with exactly the reader's message, its first line
// being the column names exactly when the header rule says so (told on
// standard error, the rest read as by the reader), refused when it mixes
// names and numbers, and data otherwise. A line with a comma is split at its
// commas only, and an empty value between them is refused.
#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/program.h"
#include "cli/program_options.h"
#include "fuzz_support.h"
#include "plain_reader.h"
#include "plenvask/host_constants.h"
#include "sim/base/errors.h"
#include "sim/base/number_text.h"
#include "sim/input/signal_file.h"

namespace {

using fuzzsupport::Input;
using fuzzsupport::require;

constexpr const char* FILE_NAME = "in.txt";

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Lines end with LF, CR LF or a lone CR.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

bool isDataLine(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && isSpace(line[i])) ++i;
  return i < line.size() && line[i] != '#';
}

std::vector<std::string> tokens(const std::string& line) {
  return plainreader::fieldsOf(line);
}

bool sameValue(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return fuzzsupport::bitsOf(a) == fuzzsupport::bitsOf(b);
}

// The C library's reading of a whole token as one real value of dtype (its
// strtod reads the words for non-finite values in any case).
std::optional<double> oracleReal(const std::string& token, int32_t dtype) {
  if (token.empty() || isSpace(token[0])) return std::nullopt;
  const char* begin = token.c_str();
  char* end = nullptr;
  if (dtype == DTYPE_DOUBLE || dtype == DTYPE_SINGLE) {
    const double value = dtype == DTYPE_DOUBLE ? std::strtod(begin, &end)
                                               : static_cast<double>(std::strtof(begin, &end));
    if (end != begin + token.size()) return std::nullopt;
    return value;
  }
  errno = 0;
  const long long value = std::strtoll(begin, &end, 10);
  if (end != begin + token.size() || errno != 0) return std::nullopt;
  static const long long LOW[] = {0, 0, -128, 0, -32768, 0, -2147483648LL, 0, 0};
  static const long long HIGH[] = {0, 0, 127, 255, 32767, 65535, 2147483647LL, 4294967295LL, 1};
  if (value < LOW[dtype] || value > HIGH[dtype]) return std::nullopt;
  return static_cast<double>(value);
}

// The C library's reading of a complex token: A, Bi, A+Bi or A-Bi (or j).
std::optional<std::pair<double, double>> oracleComplex(const std::string& token, bool single) {
  const auto read = [&](const char* from, char** end) {
    return single ? static_cast<double>(std::strtof(from, end)) : std::strtod(from, end);
  };
  const char* begin = token.c_str();
  const char* last = begin + token.size();
  char* end = nullptr;
  const double first = read(begin, &end);
  if (end == begin) return std::nullopt;
  if (end == last) return std::pair{first, 0.0};
  const std::string rest(end);
  if (rest == "i" || rest == "j") return std::pair{0.0, first};
  char* imagEnd = nullptr;
  const double second = read(end, &imagEnd);
  if (imagEnd == end) return std::nullopt;
  const std::string unit(imagEnd);
  if (unit != "i" && unit != "j") return std::nullopt;
  return std::pair{first, second};
}

void requireExactStep(const std::vector<double>& parts, const std::string& line, bool complex,
                      int32_t dtype, size_t width, long lineNumber) {
  const std::vector<std::string> values = tokens(line);
  const std::string where = "line " + std::to_string(lineNumber) + " \"" + line + "\"";
  require(values.size() == width, "a step has the width's values", where);
  require(parts.size() == width * (complex ? 2 : 1), "a step's parts", where);
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string what = where + " value " + std::to_string(i + 1) + " '" + values[i] + "'";
    if (complex) {
      const auto oracle = oracleComplex(values[i], dtype == DTYPE_SINGLE);
      require(oracle.has_value(), "an accepted complex value reads in the C library", what);
      require(sameValue(parts[2 * i], oracle->first) && sameValue(parts[2 * i + 1], oracle->second),
              "complex value read exactly", what);
    } else {
      const std::optional<double> oracle = oracleReal(values[i], dtype);
      require(oracle.has_value(), "an accepted value reads in the C library", what);
      require(sameValue(parts[i], *oracle), "value read exactly", what);
    }
  }
}

// "in.txt:LINE: reason": the line, or 0 when the message has another form.
long refusedLine(const std::string& message) {
  const std::string prefix = std::string(FILE_NAME) + ":";
  if (message.compare(0, prefix.size(), prefix) != 0) return 0;
  size_t i = prefix.size();
  long line = 0;
  while (i < message.size() && message[i] >= '0' && message[i] <= '9' && line < 1000000)
    line = line * 10 + (message[i++] - '0');
  if (i + 2 > message.size() || message.compare(i, 2, ": ") != 0 || i + 2 == message.size())
    return 0;
  return line;
}

// What a reader made of a file.
struct Reading {
  size_t steps = 0;
  std::optional<std::string> refusal;
};

struct Format {
  bool reset = false;
  bool complex = false;
  int32_t dtype = DTYPE_DOUBLE;
  size_t width = 0;                // 0: from the first data line
  std::vector<std::string> names;  // of a header taken
};

Reading readSignal(const std::string& text, const Format& format, bool check) {
  std::istringstream stream(text);
  plainreader::SignalReader reader(stream, FILE_NAME, {format.complex, format.dtype}, format.width,
                                   format.names);
  const std::vector<std::string> lines = splitLines(text);
  Reading reading;
  size_t next = 0;  // index of the line after the last data line read
  try {
    const std::optional<size_t> width = reader.width();
    while (const std::optional<std::vector<double>> parts = reader.next()) {
      while (next < lines.size() && !isDataLine(lines[next])) ++next;
      require(next < lines.size(), "a step for every data line", std::to_string(reading.steps));
      if (check)
        requireExactStep(*parts, lines[next], format.complex, format.dtype, width.value_or(0),
                         static_cast<long>(next + 1));
      ++next;
      ++reading.steps;
    }
    while (next < lines.size()) require(!isDataLine(lines[next++]), "every data line read");
  } catch (const plenvask::sim::InputError& error) {
    reading.refusal = error.what();
  }
  return reading;
}

Reading readReset(const std::string& text, const Format& format, bool check) {
  std::istringstream stream(text);
  plainreader::ResetReader reader(stream, FILE_NAME, format.dtype);
  const std::vector<std::string> lines = splitLines(text);
  Reading reading;
  size_t next = 0;
  try {
    for (long step = 1;; ++step) {
      const double value = reader.next(step);
      while (next < lines.size() && !isDataLine(lines[next])) ++next;
      require(next < lines.size(), "a reset value for every data line");
      if (check)
        requireExactStep({value}, lines[next], false, format.dtype, 1, static_cast<long>(next + 1));
      ++next;
      ++reading.steps;
    }
  } catch (const plenvask::sim::InputError& error) {
    reading.refusal = error.what();
  }
  return reading;
}

Reading readFile(const std::string& text, const Format& format, bool check) {
  return format.reset ? readReset(text, format, check) : readSignal(text, format, check);
}

// A refusal names the file and a line; the data lines before it read cleanly.
void requireSoundRefusal(const std::string& text, const Format& format, const Reading& reading) {
  const std::string& message = *reading.refusal;
  const std::vector<std::string> lines = splitLines(text);
  size_t dataLines = 0;
  for (const std::string& line : lines) dataLines += isDataLine(line) ? 1 : 0;
  if (!format.reset && !format.width && dataLines == 0) return;  // cannot happen: no line to refuse
  const long line = refusedLine(message);
  require(line >= 1, "a refusal names the file and a line", message);
  if (format.reset && reading.steps == dataLines) {
    // The file ended before a value was due: the line after the last one.
    require(line == static_cast<long>(lines.size()) + 1, "end of a reset file", message);
    return;
  }
  require(line <= static_cast<long>(lines.size()), "the refused line exists", message);
  require(isDataLine(lines[static_cast<size_t>(line - 1)]), "the refused line is a data line",
          message);
  std::string before;
  for (long i = 0; i + 1 < line; ++i) before += lines[static_cast<size_t>(i)] + "\n";
  const Reading prefix = readFile(before, format, false);
  const bool prefixClean = format.reset ? prefix.steps == reading.steps : !prefix.refusal;
  require(prefixClean, "the lines before a refused line read cleanly",
          message + " / prefix: " + prefix.refusal.value_or("(none)"));
}

// Text that looks like a signal file, with things wrong now and then.
std::string drawText(Input& in) {
  static const char* const JUNK[] = {"",    "--1", "1e", "0x1p3", ".",   "1..2", "abc", "+-1",
                                     "1ii", "i",   "+",  "nan(x", "1e+", "\x80", "１",  "1+2"};
  static const char* const WORDS[] = {
      "nan", "-nan", "inf", "-inf", "+inf", "infinity", "1e400", "-1e-400",   "4.9e-324",
      "+5",  "0",    "-0",  "255",  "256",  "-128",     "1",     "4294967295"};
  static const char* const SEPARATORS[] = {" ", ",", ", ", "\t", " , ", ",,", "\r", "  "};
  // Column names, and words that may look like them.
  static const char* const NAMES[] = {"time", "x1",  "a.1",  "I",   "NaN", "NA",  "n/a",
                                      "l.5",  "O.O", "(mV)", "1st", "-",   "Inf", "infi"};
  std::string text;
  const int lines = in.range<int>(0, 12);
  for (int l = 0; l < lines && !in.empty(); ++l) {
    switch (in.range<int>(0, 9)) {
      case 0:
        text += "# comment " + in.text(8);
        break;
      case 1:
        text += in.flag() ? "" : "  \t";
        break;
      default: {
        const int count = in.range<int>(1, 4);
        for (int v = 0; v < count; ++v) {
          if (v > 0) text += in.range<int>(0, 7) == 0 ? in.pick(SEPARATORS) : " ";
          char buffer[64];
          switch (in.range<int>(0, 8)) {
            case 0:
              text += in.pick(JUNK);
              break;
            case 8:
              text += in.pick(NAMES);
              break;
            case 1:
              text += in.pick(WORDS);
              break;
            case 2:
              std::snprintf(buffer, sizeof buffer, "%.17g", in.edgyDouble());
              text += buffer;
              break;
            case 3: {
              std::snprintf(buffer, sizeof buffer, "%g", in.edgyDouble());
              text += buffer;
              std::snprintf(buffer, sizeof buffer, "%+g", in.edgyDouble());
              text += buffer;
              text += in.flag() ? "i" : "j";
              break;
            }
            case 4:
              text += std::to_string(in.range<int32_t>(-300, 300));
              break;
            default:
              std::snprintf(buffer, sizeof buffer, "%.6g", in.edgyDouble());
              text += buffer;
              break;
          }
        }
      }
    }
    if (in.range<int>(0, 15) == 0) text += in.text(6);
    text += in.range<int>(0, 7) == 0 ? "\r\n" : "\n";
  }
  if (in.flag() && !text.empty()) text.pop_back();  // no newline at the end
  return text;
}

// A directory of this process's own for the files the program reads.
const std::filesystem::path& scratchDirectory() {
  static const std::filesystem::path directory = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("fuzz_signal_reader." + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  static const struct Remover {
    ~Remover() {
      std::error_code ignored;
      std::filesystem::remove_all(directory, ignored);
    }
  } remover;
  return directory;
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
}

// The plug-in stays loaded for the whole process: the program loads and
// unloads it on every run, and an instrumented library must not be unloaded
// while the fuzzer watches its coverage counters.
void keepPluginLoaded() {
  static void* const handle = dlopen(MELQUARVENT_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  require(handle != nullptr, "the plug-in loads", MELQUARVENT_MODULE_PATH);
}

// The program's messages without its warnings.
std::string withoutWarnings(const std::string& messages) {
  std::string kept;
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("plenvask-sim: warning: ", 0) != 0) kept += line + "\n";
  return kept;
}

// Whether the program told that it took the first line as the header: a
// warning line of its own, never the input echoed in another message.
bool toldHeaderTaken(const std::string& messages) {
  const std::string suffix = ": took the first line as the column names (give --header to say so)";
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("plenvask-sim: warning: ", 0) == 0 && line.ends_with(suffix)) return true;
  return false;
}

// The number of the first data line of text; 0 without one.
long firstDataLine(const std::string& text) {
  const std::vector<std::string> lines = splitLines(text);
  for (size_t i = 0; i < lines.size(); ++i)
    if (isDataLine(lines[i])) return static_cast<long>(i + 1);
  return 0;
}

// The header rule, stated apart from the reader: a field of the first line
// may name a column unless it is a number, a word for a non-finite or
// missing value (any case, any sign), or has the shape of a number: a digit,
// sign or point first (after an opening parenthesis), or a decimal with a
// point once l, I, O and o are read as 1, 1, 0 and 0.
bool mayBeAName(const std::string& token) {
  if (token.empty() || plenvask::sim::parseComplex(token, false)) return false;
  std::string word;
  for (char c : token) word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (word[0] == '+' || word[0] == '-') word.erase(0, 1);
  for (const char* missing : {"nan", "inf", "infinity", "na", "n/a", "#n/a"})
    if (word == missing) return false;
  if (word.size() > 4 && word.compare(0, 4, "nan(") == 0 && word.back() == ')') return false;
  const size_t lead = token[0] == '(' ? 1 : 0;
  if (lead < token.size() &&
      std::string_view("0123456789+-.").find(token[lead]) != std::string_view::npos)
    return false;
  if (token.find('.') == std::string::npos) return true;
  std::string digits = token;
  bool lookalike = false;
  for (char& c : digits) {
    if (c == 'l' || c == 'I') c = '1', lookalike = true;
    if (c == 'O' || c == 'o') c = '0', lookalike = true;
  }
  if (!lookalike || digits.find_first_not_of("0123456789.eE+-") != std::string::npos) return true;
  char* end = nullptr;
  std::strtod(digits.c_str(), &end);
  return end != digits.c_str() + digits.size();
}

// What a run of the program gave.
struct ProgramResult {
  int status = -1;
  std::string err;       // without warnings
  std::string messages;  // everything on standard error
  size_t outputLines = 0;
};

ProgramResult runOn(const std::string& text, const Format& format, const Reading& reading) {
  keepPluginLoaded();
  const std::filesystem::path directory = scratchDirectory();
  const std::filesystem::path file = directory / FILE_NAME;
  writeFile(file, text);
  plenvask::cli::Options options;
  options.run.block = MELQUARVENT_MODULE_PATH;
  options.run.complex = format.complex;
  options.run.dataType = format.dtype;
  if (format.reset) {
    // One step more than the reset file holds values for, when it reads
    // cleanly, so that the end of the file is reached.
    const std::filesystem::path data = directory / "data.txt";
    std::string signal;
    for (size_t i = 0; i <= reading.steps; ++i) signal += "1\n";
    writeFile(data, signal);
    options.run.input = data.string();
    options.run.params.named[1] = {"--running", "1"};
    options.run.params.named[2] = {"--reset-port", "1"};
    options.run.reset = file.string();
    options.run.resetType = format.dtype;
    options.run.complex = false;
    options.run.dataType = DTYPE_DOUBLE;
  } else {
    options.run.input = file.string();
    if (format.width)
      options.run.dims = plenvask::kit::Dims::vector(static_cast<int32_t>(format.width));
  }
  const std::filesystem::path outputFile = directory / "out.txt";
  options.output = outputFile.string();
  options.run.accuracyCheck = false;
  std::ostringstream out, messages;
  ProgramResult result;
  result.status = plenvask::cli::runProgram(options, out, messages);
  result.messages = messages.str();
  result.err = withoutWarnings(result.messages);
  std::ifstream output(outputFile, std::ios::binary);
  for (char c; output.get(c);) result.outputLines += c == '\n' ? 1 : 0;
  return result;
}

// The reader names the file as given; the program gives it by its path.
std::string asProgramMessage(const std::string& readerMessage) {
  std::string message = readerMessage;
  if (message.compare(0, std::strlen(FILE_NAME), FILE_NAME) == 0)
    message = (scratchDirectory() / FILE_NAME).string() + message.substr(std::strlen(FILE_NAME));
  return "plenvask-sim: " + message;
}

// The program's status and messages follow what the plain reader made of a
// file: a clean reading runs with one output line per step, a refusal
// exits 2 with the reader's message (the data reader may add a hint in
// parentheses, one on --header only to a value of firstLine).
void requireAgreement(const ProgramResult& result, const Format& format, const Reading& reading,
                      long firstLine, const std::string& where) {
  if (!reading.refusal && !format.reset && !format.width && reading.steps == 0) {
    require(result.status == 2 &&
                result.err == asProgramMessage(std::string(FILE_NAME) +
                                               ": no data line to take the input's width "
                                               "from; give --dims") +
                                  "\n",
            "a file without data lines and no width given is refused", where);
    return;
  }
  if (!reading.refusal) {
    require(result.status == 0 && result.err.empty(), "a file that reads cleanly runs", where);
    require(result.outputLines == reading.steps, "one output line per step", where);
    return;
  }
  const std::string message = asProgramMessage(*reading.refusal);
  require(result.status == 2, "a refused file exits with status 2", where);
  const bool onFirstLine = firstLine > 0 && refusedLine(*reading.refusal) == firstLine;
  // A hint that names the way out may follow the message, in parentheses;
  // only the hint is searched, as the message may echo the input.
  const bool hinted =
      result.err.rfind(message + " (", 0) == 0 && result.err.ends_with(")\n") &&
      (onFirstLine || result.err.find("--header", message.size()) == std::string::npos);
  require(result.err == message + "\n" || hinted, "the program gives the reader's message",
          where + " / reader \"" + *reading.refusal + "\"");
}

// A first line of names only is the header: it is told, and the rest of the
// file reads as the plain reader reads it with that line a comment.
void requireHeaderTaken(const std::string& text, const std::vector<std::string>& names,
                        const Format& format, long headerLine, const ProgramResult& result,
                        const std::string& where) {
  const std::string told = "plenvask-sim: warning: " + (scratchDirectory() / FILE_NAME).string() +
                           ":" + std::to_string(headerLine) +
                           ": took the first line as the column names (give --header to say so)\n";
  std::vector<std::string> lines = splitLines(text);
  lines[static_cast<size_t>(headerLine - 1)].insert(0, "#");
  std::string rest;
  for (const std::string& line : lines) rest += line + "\n";
  Format restFormat = format;
  restFormat.width = format.width ? format.width : names.size();
  restFormat.names = names;
  const Reading reading = readFile(rest, restFormat, false);
  if (!reading.refusal && reading.steps == 0) {
    require(result.status == 2 &&
                result.err ==
                    asProgramMessage(std::string(FILE_NAME) + ":" + std::to_string(headerLine) +
                                     ": no data line after the header") +
                        "\n",
            "a header with no data line after it is refused", where);
    return;
  }
  require(result.messages.rfind(told, 0) == 0, "a header taken is told first", where);
  requireAgreement(result, restFormat, reading, 0, where);
}

// Runs plenvask-sim on the file; its status and messages must follow the
// reader, with the first line taken as the header by the rule above.
void requireProgramAgrees(const std::string& text, const Format& format, const Reading& reading) {
  const ProgramResult result = runOn(text, format, reading);
  const std::string where =
      "program: status " + std::to_string(result.status) + ", stderr \"" + result.messages + "\"";
  // Quoted fields and the byte-order mark are the table reader's own, which
  // reads the data and the reset files alike.
  if (text.find('"') != std::string::npos || text.rfind("\xEF\xBB\xBF", 0) == 0) return;
  const long first = format.reset ? 0 : firstDataLine(text);
  require(!toldHeaderTaken(result.messages) || first > 0, "no header is told without a first line",
          where);
  if (first == 0) return requireAgreement(result, format, reading, 0, where);
  // An empty field names no column, and is no number either.
  const std::vector<std::string> fields = tokens(splitLines(text)[static_cast<size_t>(first - 1)]);
  size_t names = 0, empty = 0;
  for (const std::string& field : fields) {
    names += mayBeAName(field) ? 1 : 0;
    empty += field.empty() ? 1 : 0;
  }
  if (names > 0 && names + empty == fields.size())
    return requireHeaderTaken(text, fields, format, first, result, where);
  require(!toldHeaderTaken(result.messages), "a first line with a value is no header", where);
  if (names > 0) {
    require(result.status == 2 &&
                result.err ==
                    asProgramMessage(std::string(FILE_NAME) + ":" + std::to_string(first) +
                                     ": the first line holds both names and numbers; give --header "
                                     "if it names the columns, or start it with '#' to skip it") +
                        "\n",
            "a first line of names and numbers is refused", where);
    return;
  }
  requireAgreement(result, format, reading, first, where);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Format format;
  format.reset = in.range<int>(0, 3) == 0;
  format.dtype = in.range<int>(0, 2) != 0 ? DTYPE_DOUBLE : in.range<int32_t>(0, DTYPE_LAST);
  format.complex = !format.reset &&
                   (format.dtype == DTYPE_DOUBLE || format.dtype == DTYPE_SINGLE) &&
                   in.range<int>(0, 3) == 0;
  format.width = !format.reset && in.flag() ? in.range<size_t>(1, 4) : 0;
  const bool runProgram =
      in.range<int>(0, 7) == 0 &&
      (format.reset || format.dtype == DTYPE_DOUBLE || format.dtype == DTYPE_SINGLE);
  const std::string text = in.flag() ? in.rest() : drawText(in);

  Reading reading;
  try {
    reading = readFile(text, format, true);
  } catch (const std::exception& error) {
    fuzzsupport::fail("the reader throws only InputError", error.what());
  }
  if (reading.refusal) requireSoundRefusal(text, format, reading);
  if (runProgram) requireProgramAgrees(text, format, reading);
  return 0;
}
