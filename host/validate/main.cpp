// plenvask-validate: checks a plug-in block against what a host relies on.
#include <iostream>
#include <new>

#include "sim/base/errors.h"
#include "sim/options/help_text.h"
#include "validate/exit_status.h"
#include "validate/report.h"
#include "validate/validate_options.h"
#include "validate/validation.h"

// Parses the command line, then either prints what the parser prepared, lists the checks or runs
// the validation, whose return value becomes the exit status. Without options, the parser's texts
// and status are passed on unchanged.
int main(int argc, char** argv) {
  using namespace plenvask::validate;
  const ValidateCommandLine line = parseValidateCommandLine(argc, argv);
  if (!line.options) {
    std::cout << line.out;
    std::cerr << line.err;
    return line.exitStatus;
  }
  if (line.options->list) {
    printCheckList(std::cout);
    return EXIT_ALL_PASSED;
  }
  // An exception caught here ends in EXIT_USAGE, so a run that broke off is not taken for a
  // verdict. The std::exception handler must stay last, or it would catch bad_alloc first.
  try {
    return runValidation(*line.options, std::cout, std::cerr);
  } catch (const plenvask::sim::UsageError& error) {
    std::cerr << plenvask::sim::usageErrorText(PROGRAM, error.what());
    return EXIT_USAGE;
  } catch (const plenvask::sim::InputError& error) {
    std::cerr << PROGRAM << ": " << error.what() << '\n';
    return EXIT_USAGE;
  } catch (const std::bad_alloc&) {
    std::cerr << PROGRAM << ": out of memory\n";
    return EXIT_USAGE;
  } catch (const std::exception& error) {
    std::cerr << PROGRAM << ": error: " << error.what() << '\n';
    return EXIT_USAGE;
  }
}
