// The command line: defaults, option values, and usage errors with status 2.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/program_options.h"
#include "sim/base/errors.h"
#include "sim/base/version.h"
#include "sim/options/run_options.h"

namespace {

using plenvask::cli::CommandLine;
using plenvask::cli::parseCommandLine;

// The dialog parameters a command line gives the project's block.
std::vector<double> paramsOf(const plenvask::cli::Options& options) {
  // Going through the profile puts the values in the profile's order, --fcn, --running,
  // --reset-port, and fills in 0 for those not given.
  std::vector<double> values;
  for (const plenvask::sim::ParamValue& param :
       plenvask::sim::paramValues(options.run.params, plenvask::sim::profileNamed("melquarvent")))
    values.push_back(param.value);
  return values;
}

// The labels that name each dialog parameter in a refusal.
std::vector<std::string> labelsOf(const plenvask::cli::Options& options) {
  // Taken from the same list as the values, so index i here names the value at index i of
  // paramsOf.
  std::vector<std::string> labels;
  for (const plenvask::sim::ParamValue& param :
       plenvask::sim::paramValues(options.run.params, plenvask::sim::profileNamed("melquarvent")))
    labels.push_back(param.label);
  return labels;
}

// Taken by value because the program's name is inserted in front, where argv[0] belongs. The list
// is bounded by its count alone; no null pointer follows the last argument.
CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "plenvask-sim");
  return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(Options, DefaultsAreTheDocumentedOnes) {
  // An input is given because a command line with neither an input nor another mode is a usage
  // error and has no options to look at.
  const CommandLine line = parse({"--input", "data.txt"});
  // Stops before the dereference below, and shows the refusal when there is one.
  ASSERT_TRUE(line.options.has_value()) << line.err;
  const plenvask::cli::Options& options = *line.options;
  EXPECT_EQ(options.run.block, "");
  EXPECT_EQ(paramsOf(options), (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_FALSE(options.run.dims.has_value());
  EXPECT_FALSE(options.run.dataType.has_value()) << "the data's own type";
  EXPECT_FALSE(options.run.resetType.has_value()) << "the reset file's own type";
  EXPECT_EQ(options.run.sampleTime, 1.0);
  EXPECT_EQ(options.run.offsetTime, 0.0);
  EXPECT_FALSE(options.run.steps.has_value());
  EXPECT_TRUE(options.run.accuracyCheck);
  EXPECT_FALSE(options.output.has_value());
}

TEST(Options, ReadsEveryValue) {
  // Both ways of attaching a value occur here, and -inf and nan go in as parameter values to show
  // that they are not refused.
  const CommandLine line = parse({"--input",
                                  "-",
                                  "--fcn",
                                  "1",
                                  "--running=-inf",
                                  "--reset-port",
                                  "nan",
                                  "--dims",
                                  "4,3",
                                  "--frames",
                                  "--complex",
                                  "--single",
                                  "--reset",
                                  "r.txt",
                                  "--reset-type",
                                  "boolean",
                                  "--sample-time",
                                  "0.5",
                                  "--offset",
                                  "0.25",
                                  "--steps",
                                  "7",
                                  "--output",
                                  "out.txt",
                                  "--codegen",
                                  "cg.txt",
                                  "--block",
                                  "b/melquarvent.so"});
  ASSERT_TRUE(line.options.has_value()) << line.err;
  const plenvask::cli::Options& options = *line.options;
  const std::vector<double> params = paramsOf(options);
  // The size is asserted first because the lines below index into the vector.
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0], 1.0);
  EXPECT_EQ(params[1], -INFINITY);
  // A NaN equals nothing, itself included, so the three values cannot be compared as one vector as
  // in the other tests.
  EXPECT_TRUE(std::isnan(params[2]));
  // The order is rows, then columns: "4,3" has four rows of three.
  EXPECT_EQ(options.run.dims, plenvask::kit::Dims::matrix(4, 3));
  EXPECT_TRUE(options.run.frames && options.run.complex);
  // The flag --single fills the same field as --data-type, which is why the two can disagree and
  // are checked against each other.
  EXPECT_EQ(options.run.dataType, DTYPE_SINGLE);
  EXPECT_EQ(options.run.reset, "r.txt");
  EXPECT_EQ(options.run.resetType, DTYPE_BOOLEAN);
  EXPECT_EQ(options.run.sampleTime, 0.5);
  EXPECT_EQ(options.run.offsetTime, 0.25);
  EXPECT_EQ(options.run.steps, 7);
  EXPECT_EQ(options.output, "out.txt");
  EXPECT_EQ(options.codegen, "cg.txt");
  EXPECT_EQ(options.run.block, "b/melquarvent.so");
}

TEST(Options, DialogParametersAreTheNamedThreeOrEachParamInOrder) {
  // The middle parameter, --running, is left out on purpose: it must keep its place with the value
  // 0 and still have a label, so that --reset-port stays third.
  const CommandLine named = parse({"--input", "a", "--fcn", "1", "--reset-port", "1"});
  ASSERT_TRUE(named.options.has_value()) << named.err;
  EXPECT_EQ(paramsOf(*named.options), (std::vector<double>{1.0, 0.0, 1.0}));
  EXPECT_EQ(labelsOf(*named.options),
            (std::vector<std::string>{"--fcn 1", "--running 0", "--reset-port 1"}));
  // Four values are given where the profile names three. None is dropped, so the count is not
  // checked against the profile at this stage.
  const CommandLine generic =
      parse({"--input", "a", "--param", "0", "--param", "inf", "--param", "1", "--param", "2"});
  ASSERT_TRUE(generic.options.has_value()) << generic.err;
  EXPECT_EQ(paramsOf(*generic.options), (std::vector<double>{0.0, INFINITY, 1.0, 2.0}));
  // Labels count from 1, so index 1 is parameter 2. The text after it repeats what was typed.
  EXPECT_EQ(labelsOf(*generic.options)[1], "parameter 2 (--param inf)");
}

// One number is a width, while a comma makes a matrix even when it has a single row. Sizes below
// 1, an absent size and a third size are refused with a UsageError.
TEST(Options, DimsTakeAWidthOrRowsAndColumns) {
  EXPECT_EQ(plenvask::sim::parseDims("5"), plenvask::kit::Dims::vector(5));
  EXPECT_EQ(plenvask::sim::parseDims("1,5"), plenvask::kit::Dims::matrix(1, 5));
  for (const char* text : {"0", "-1", "2,0", "2,", ",2", "2x3", "2,3,4", ""})
    EXPECT_THROW(plenvask::sim::parseDims(text), plenvask::sim::UsageError) << "'" << text << "'";
}

// Each factor fits in 32 bits, but their product is 2^32, which would wrap to 0 in 32-bit
// arithmetic and look like an empty input. The message has to show the true product, so it must be
// formed in a wider type and compared with 2147483647, or 2^31 - 1.
TEST(Options, DimsWhoseProductOverflowsSaySo) {
  try {
    plenvask::sim::parseDims("65536,65536");
    // Reached only when nothing was thrown. An exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "65536 x 65536 taken";
  } catch (const plenvask::sim::UsageError& error) {
    EXPECT_STREQ(error.what(),
                 "--dims: '65536,65536' is 65536 x 65536 = 4294967296 elements, more than an "
                 "input can have (2147483647)");
  }
}

// Options are empty for help just as for an error, so a caller has to tell the two apart by the
// exit status.
TEST(Options, HelpAndVersionExitWithStatusZero) {
  for (const char* flag : {"--help", "-h"}) {
    const CommandLine help = parse({"--input", "a", flag});
    EXPECT_FALSE(help.options.has_value());
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.err, "");
    // Only the presence of each option is checked here, which leaves its description free to
    // change; the layout is tested separately below.
    for (const char* option :
         {"--block PATH",  "--param V",     "--fcn V",       "--running V",    "--reset-port V",
          "--input FILE",  "--dims N|R,C",  "--frames",      "--complex",      "--single",
          "--double",      "--data-type T", "--reset FILE",  "--reset-type T", "--sample-time TIME",
          "--offset TIME", "--steps N",     "--output FILE", "--describe",     "--codegen FILE",
          "--direct",      "-V, --version"})
      EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  for (const char* flag : {"--version", "-V"}) {
    const CommandLine version = parse({flag, "--block", "b.so"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, std::string("plenvask-sim ") + plenvask::sim::PROJECT_VERSION + "\n");
    // A --block that follows --version is still read, and its path is handed back apart from the
    // options.
    EXPECT_EQ(version.versionBlock, "b.so");
  }
}

// The help as a terminal shows it: groups in order, within 80 columns, and
// the closing parts the man page is made of.
TEST(Options, HelpIsGroupedAndFitsEightyColumns) {
  const std::string help = parse({"--help"}).out;
  // Where each part was first found, in the order in which the parts are listed.
  std::vector<size_t> at;
  for (const char* part :
       {"Usage: plenvask-sim", "\nSignal:\n", "\nBlock:\n", "\nOutput:\n", "\nInspection:\n",
        "\n  V     ", "\n  T     ", "\n  FILE  ", "\nExamples:\n", "\nExit status:\n"}) {
    at.push_back(help.find(part));
    // An expectation rather than an assertion, so that every absent part is reported. A part not
    // found is stored as npos, the largest size_t, which also upsets the order check unless it is
    // the last.
    EXPECT_NE(at.back(), std::string::npos) << part;
  }
  // Rising positions mean that the parts appear in the listed order.
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << help;
  size_t start = 0;
  // Measures each line without its newline, in bytes. Text after the last newline would not be
  // measured.
  for (size_t end = help.find('\n'); end != std::string::npos; end = help.find('\n', start)) {
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    // Steps past the newline; searching again from end would find the same one for ever.
    start = end + 1;
  }
}

// Nothing goes to standard output, so a pipe that reads it gets no help text. The "usage error:"
// prefix of the other refusals is absent, as no particular option is at fault.
TEST(Options, NoArgumentsGiveTheShortUsageAndStatusTwo) {
  const CommandLine line = parse({});
  EXPECT_EQ(line.exitStatus, 2);
  EXPECT_EQ(line.out, "");
  EXPECT_EQ(line.err,
            "Usage: plenvask-sim [OPTION]... --input FILE\n"
            "  or:  plenvask-sim [OPTION]... --describe | --codegen FILE | --direct\n"
            "Try 'plenvask-sim --help' for more information.\n");
}

// What a description sets up the block with, and what a direct call loads.
TEST(Options, DescribeAndDirectTakeWhatTheyUse) {
  // These sets must be accepted together. The first describes with an input and the options that
  // shape it, the second has no input and so needs --dims, and the third calls directly with
  // neither. The first element spells out its type because the loop's list takes its element type
  // from it.
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{"--describe", "--input", "a.csv", "--header", "--columns", "2",
                                 "--running", "1", "--reset-port", "1", "--reset-type", "int8",
                                 "--sample-time", "2", "--offset", "1", "--single"},
        {"--describe", "--dims", "3", "--frames", "--complex", "--param", "0"},
        {"--direct", "--block", "b/melquarvent.so", "--fcn", "1"}}) {
    const CommandLine line = parse(args);
    EXPECT_TRUE(line.options.has_value()) << line.err;
  }
}

// --block names the block whose profile gives the named parameters.
TEST(Options, TheBlocksProfileGivesItsParameters) {
  // The profile goes by the file's name without directory and suffix, so b/running_mean.so is the
  // block running_mean. It has no parameters, and an empty list is a valid result.
  const CommandLine none = parse({"--input", "a", "--block", "b/running_mean.so"});
  ASSERT_TRUE(none.options.has_value()) << none.err;
  EXPECT_EQ(plenvask::sim::paramValues(none.options->run.params,
                                       plenvask::sim::profileNamed("running_mean"))
                .size(),
            0u);
  // The block on the same command line decides what the help says, so --fcn disappears while the
  // general --param stays.
  const std::string help = parse({"--block", "b/running_mean.so", "--help"}).out;
  EXPECT_EQ(help.find("--fcn V"), std::string::npos) << help;
  EXPECT_NE(help.find("--param V"), std::string::npos) << help;
  // The help's words around the options are the block's too: none of
  // another block's jobs, examples, accuracy or values.
  for (const char* other : {"The two common jobs", "Examples:", "Accuracy:", "(here 0 or 1)"})
    EXPECT_EQ(help.find(other), std::string::npos) << other;
  // The exit statuses belong to the program and not to a block, so they stay in the help.
  EXPECT_NE(help.find("Exit status:"), std::string::npos) << help;
}

TEST(Options, ValuesFollowTheOptionOrAnEqualsSign) {
  // The argument after an option that needs a value is taken as it is, even if it starts with
  // dashes: -inf is a number here and --x a file name.
  const CommandLine line = parse({"--input=-", "--running", "-inf", "--fcn=1", "--codegen", "--x"});
  ASSERT_TRUE(line.options.has_value()) << line.err;
  EXPECT_EQ(line.options->run.input, "-");
  EXPECT_EQ(paramsOf(*line.options), (std::vector<double>{1.0, -INFINITY, 0.0}));
  EXPECT_EQ(line.options->codegen, "--x");
  // Labels have one form however the value was attached: "--fcn=1" is also shown as "--fcn 1".
  EXPECT_EQ(labelsOf(*line.options),
            (std::vector<std::string>{"--fcn 1", "--running -inf", "--reset-port 0"}));
}

// The arguments leave out the program's name, which parse adds, and the message is only the
// reason, without the prefix and the closing hint that the test puts around it.
struct UsageCase {
  const char* label;
  std::vector<const char*> args;
  std::string message;
};

class UsageErrors : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, EndWithStatusTwoAndTheReason) {
  const CommandLine line = parse(GetParam().args);
  EXPECT_FALSE(line.options.has_value());
  EXPECT_EQ(line.exitStatus, 2);
  // The whole text is compared, so exactly one reason may be reported even when a command line
  // breaks several rules.
  EXPECT_EQ(line.err, "plenvask-sim: usage error: " + GetParam().message + "\n" +
                          "Try 'plenvask-sim --help' for more information.\n");
}

// GoogleTest finds this by argument-dependent lookup and prints the label in place of its default
// rendering of the struct.
void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << c.label;
}

// Some rows fix which rule wins or when it is applied. With --running=1 ahead of
// --block=b/running_mean.so the refusal still names the block, so named parameters are judged
// after the block is known. With --last, --output-format and --warnings-as-errors all given to
// --describe, the message names --output-format, so the order on the command line does not decide.
// A repeated option is caught in either form, as --input a and --input=b show.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    testing::Values(
        UsageCase{"unknownOption", {"--input", "a", "--bogus"}, "unknown option '--bogus'"},
        UsageCase{"unknownShortOption", {"-i", "a"}, "unknown option '-i'"},
        UsageCase{"swappedLettersNameTheOption",
                  {"--input", "a", "--frmaes"},
                  "unknown option '--frmaes' (did you mean --frames?)"},
        UsageCase{"theStartOfAnOptionNamesIt",
                  {"--input", "a", "--desc"},
                  "unknown option '--desc' (did you mean --describe?)"},
        UsageCase{"unknownOptionWithValue", {"--bogus=1"}, "unknown option '--bogus'"},
        UsageCase{"argumentWithoutOption",
                  {"--input", "a", "in.txt"},
                  "unexpected argument 'in.txt' (a file is given as --input FILE)"},
        UsageCase{"valueMissing", {"--input", "a", "--running"}, "--running needs a value"},
        UsageCase{"givenTwice", {"--input", "a", "--input=b"}, "--input is given more than once"},
        UsageCase{"flagWithValue",
                  {"--input", "a", "--frames=1"},
                  "--frames takes no value, found '--frames=1'"},
        UsageCase{"notANumber",
                  {"--input", "a", "--fcn", "one"},
                  "--fcn: expected 0 (variance) or 1 (standard deviation), or var or std, found "
                  "'one'"},
        UsageCase{"notANumberForAFlagParameter",
                  {"--input", "a", "--running", "yes"},
                  "--running: expected 0 (non-running) or 1 (running), found 'yes'"},
        UsageCase{"badDims",
                  {"--input", "a", "--dims", "3x2"},
                  "--dims: expected N or R,C with sizes of at least 1, found '3x2'"},
        UsageCase{"badResetType",
                  {"--input", "a", "--reset-type", "float"},
                  "--reset-type: expected double, single, int8, uint8, int16, uint16, int32, "
                  "uint32 or boolean, found 'float'"},
        UsageCase{"negativeSteps",
                  {"--input", "a", "--steps", "-1"},
                  "--steps: expected a whole number of at least 0, found '-1'"},
        UsageCase{"noInput",
                  {"--fcn", "1"},
                  "--input FILE is required (or --describe, --codegen or --direct)"},
        UsageCase{"describeWithoutShape", {"--describe"}, "--dims is required without --input"},
        UsageCase{"describeWithOutput",
                  {"--describe", "--dims", "2", "--output", "o"},
                  "--describe does not take --output"},
        UsageCase{
            "directWithInput", {"--direct", "--input", "a"}, "--direct does not take --input"},
        UsageCase{"bothFromStandardInput",
                  {"--input", "-", "--reset", "-"},
                  "--input and --reset cannot both read standard input"},
        UsageCase{"singleAgainstDataType",
                  {"--input", "a", "--single", "--data-type", "int8"},
                  "--single and --data-type int8 disagree"},
        UsageCase{"singleAgainstDouble",
                  {"--input", "a", "--single", "--double"},
                  "--single and --double exclude each other"},
        UsageCase{"complexIntegers",
                  {"--input", "a", "--complex", "--data-type", "int16"},
                  "--complex needs a double or single data input"},
        UsageCase{"paramWithNamedParameter",
                  {"--input", "a", "--param", "1", "--running", "1"},
                  "--param does not take --running"},
        UsageCase{"paramNotANumber",
                  {"--input", "a", "--param", "x"},
                  "--param: expected a number (a decimal, nan, inf or -inf), found 'x'"},
        UsageCase{"namedParameterOfAnotherBlock",
                  {"--input", "a", "--block", "b/running_mean.so", "--fcn", "1"},
                  "the block running_mean has no parameter --fcn (it takes no parameters)"},
        UsageCase{"namedParameterBeforeTheBlock",
                  {"--running=1", "--block=b/running_mean.so", "--input", "a"},
                  "the block running_mean has no parameter --running (it takes no parameters)"},
        UsageCase{"namedParameterOfABlockWithoutProfile",
                  {"--input", "a", "--block", "b/other.so", "--reset-port", "1"},
                  "the block other has no parameter --reset-port (give its parameters in order "
                  "as --param V)"},
        UsageCase{"describeWithOnlyARunsOptions",
                  {"--describe", "--dims", "2", "--last", "--output-format", "npy",
                   "--warnings-as-errors"},
                  "--describe does not take --output-format"},
        UsageCase{"describeWithLast",
                  {"--describe", "--dims", "2", "--last"},
                  "--describe does not take --last"},
        UsageCase{"describeWithWarningsAsErrors",
                  {"--describe", "--dims", "2", "--warnings-as-errors"},
                  "--describe does not take --warnings-as-errors"},
        UsageCase{"describeWithoutAccuracyCheck",
                  {"--describe", "--dims", "2", "--no-accuracy-check"},
                  "--describe does not take --no-accuracy-check"},
        UsageCase{
            "directWithDescribe", {"--direct", "--describe"}, "--direct does not take --describe"}),
    [](const testing::TestParamInfo<UsageCase>& tested) {
      // GoogleTest rejects a repeated name within a suite, so a new row needs a label of its own.
      return std::string(tested.param.label);
    });

}  // namespace
