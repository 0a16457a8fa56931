// What the host knows of a particular block beyond the platform interface:
// the names of its dialog parameters and their defaults, and the checks that
// tell its users when its results may not be what they want. A block has a
// profile when it is loaded under the profile's name and its initialisation
// call answers under that name (the block checks the name it is given); any
// other block runs without one, its parameters a numbered list.
#ifndef PLENVASK_SIM_PROFILES_BLOCK_PROFILE_H
#define PLENVASK_SIM_PROFILES_BLOCK_PROFILE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/block_host.h"
#include "sim/base/output_shape.h"
#include "sim/base/signal_elements.h"
#include "sim/base/warning_sink.h"

namespace plenvask::sim {

// A dialog parameter with a name of its own.
struct NamedParam {
  std::string option;   // the command-line option: "--fcn"
  std::string keyword;  // the Python keyword: "statistic"
  size_t index = 0;     // its place in the block's list, from 0
  std::string help;     // one sentence for --help
  // The keyword's values by name ({"var", 0}, {"std", 1}); empty: a flag,
  // False for 0 and True for 1.
  std::vector<std::pair<std::string, double>> names;
  // The values it takes, for messages: "0 (variance) or 1 (standard deviation)".
  std::string choices = "0 or 1";
  double defaultValue = 0.0;  // its value when it is not given
};

// How a front end writes a setting in its messages: "--running 1" on the
// command line, "running=True" in Python.
class Spelling {
 public:
  virtual ~Spelling() = default;
  // option: the command-line option ("--running"); value: its value as the
  // command line writes it ("1"), empty for an option without one.
  virtual std::string setting(const std::string& option, const std::string& value) const = 0;
  // A named parameter's setting: its option on the command line, its
  // keyword in Python ("running=True").
  virtual std::string param(const NamedParam& param, const std::string& value) const {
    return setting(param.option, value);
  }
  // How to get each channel's statistic over all the steps, given the
  // setting of running mode: "--running 1 --last" on the command line.
  virtual std::string overAllSteps(const std::string& running) const { return running + " --last"; }
};

// What a profile's checks look at: the run as set up.
struct ProfileFacts {
  std::vector<double> params;  // the dialog parameters, in order
  kit::Dims dims = kit::Dims::vector(1);
  bool frames = false, complex = false;
  bool single = false;  // the data ports are single precision
  OutputShape output;
};

// A check of the output steps, told of them one at a time or many at once,
// always in order.
class StepCheck {
 public:
  virtual ~StepCheck() = default;
  // count consecutive steps from step first on, as data and output hold
  // them; resets[i] non-zero where step first + i reset (null: none did).
  virtual void steps(long first, size_t count, const PortSteps& data, const uint8_t* resets,
                     const PortSteps& output) = 0;
  // One step as the ports hold it; reset: the reset input restarted the
  // block at this step.
  void step(long step, const PortSignal& data, bool reset, const PortSignal& output) {
    const uint8_t resets[1] = {static_cast<uint8_t>(reset ? 1 : 0)};
    steps(step, 1, {data, 0, false}, resets, {output, 0, false});
  }
  // After the last step: what is still to be told.
  virtual void finish() = 0;
  // What the check holds between steps, for a run that continues from a
  // saved state; restore takes what state gave under the same set-up
  // (std::invalid_argument otherwise).
  virtual std::vector<double> state() const = 0;
  virtual void restore(const std::vector<double>& state) = 0;
};

// What a program's help says of a block beyond its options, each part laid
// out already; empty where the block has nothing to say.
struct ProfileHelp {
  std::string valueRange;  // after a parameter value's kinds: " (here 0 or 1)"
  std::string opening;     // plenvask-sim's, before the options: the common jobs
  std::string examples;    // plenvask-sim's "Examples:" section, its heading included
  std::string notes;       // plenvask-sim's sections after the examples: "Accuracy:"
};

class BlockProfile {
 public:
  virtual ~BlockProfile() = default;
  // The block's name: its library's file name without the suffix.
  virtual const std::string& name() const = 0;
  virtual const std::vector<NamedParam>& namedParams() const = 0;
  // The dialog parameters when none is given: by default each named
  // parameter's default in its place (0 in a place none names).
  virtual std::vector<double> defaultParams() const;
  // What the output holds, for a figure's label: "running variance".
  virtual std::string outputLabel(const std::vector<double>& params) const = 0;
  // Where the block has a reset input, in a front end's words: "in running
  // mode with --reset-port 1"; empty for a block that never has one.
  virtual std::string resetInputSetting(const Spelling&) const { return ""; }
  // The traps of a set-up that give numbers the user does not want, told
  // before the run.
  virtual std::vector<std::string> setupWarnings(const ProfileFacts&, const Spelling&) const {
    return {};
  }
  // What to tell once a run has completed: how its results may differ
  // from what the user meant.
  virtual std::vector<std::string> closingNotes(const ProfileFacts&, const Spelling&) const {
    return {};
  }
  // The help's words of the block, beside its options.
  virtual ProfileHelp help() const { return {}; }
  // The check of the block's arithmetic against an accurate reference;
  // null for a block the host has none for.
  virtual std::unique_ptr<StepCheck> accuracyCheck(const ProfileFacts&, const Spelling&,
                                                   WarningSink) const {
    return nullptr;
  }
};

// The profile of the block of that name; null for a block without one.
const BlockProfile* profileNamed(const std::string& name);
// The profile of the block a library file holds, by the file's name.
const BlockProfile* profileOfFile(const std::string& path);
// Every profile, for what holds whatever block is loaded.
const std::vector<const BlockProfile*>& knownProfiles();

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_PROFILES_BLOCK_PROFILE_H
