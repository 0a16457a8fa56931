// Session: runs the block over whole arrays or step by step, the GIL
// released while the steps run, the block's warnings passed on between
// chunks of steps, its refusals raised as BlockError.
#include "binding/session_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "binding/array_session.h"
#include "binding/python_errors.h"
#include "sim/base/errors.h"
#include "sim/run/session.h"
#include "sim/state/state_file.h"

namespace py = pybind11;

namespace plenvask::binding {

namespace {

// About this much input between two looks at warnings and signals (Ctrl-C).
constexpr size_t BYTES_PER_CHUNK = size_t{4} << 20;

// What the Python side holds: the session, and a mark while a thread runs it.
struct SessionHandle {
  std::unique_ptr<ArraySession> session;
  // Read and written only with the GIL held: runSteps sets it before its first release and clears
  // it after the GIL is back, so it needs no lock of its own.
  bool busy = false;
};

std::unique_ptr<SessionHandle> openSession(const SessionArguments& arguments) {
  auto handle = std::make_unique<SessionHandle>();
  handle->session = std::make_unique<ArraySession>(arguments);
  // Setting the block up can already give warnings. If warn_block raises, the handle is destroyed
  // on the way out, which ends the simulation, and Python gets no Session.
  passWarnings(handle->session->takeWarnings(),
               py::module_::import("plenvask._errors").attr("warn_block"));
  return handle;
}

// Guards the calls that need a live simulation which no thread is running. busy is tested first,
// so finished() is not asked while another thread is inside the session.
ArraySession& usable(SessionHandle& handle) {
  if (handle.busy) throw py::value_error("the simulation is running in another thread");
  if (handle.session->finished()) throw py::value_error("the simulation has ended");
  return *handle.session;
}

// The buffer of a C-contiguous array of exactly the given bytes.
template <class Pointer>
Pointer bytesOf(const py::array& array, size_t bytes, const char* what) {
  // Other layouts are refused rather than converted, because the steps are reached by plain byte
  // offsets, and results written to a converted copy would not reach the caller's array.
  if (!(array.flags() & py::array::c_style))
    throw py::value_error(std::string(what) + " must be C-contiguous");
  if (static_cast<size_t>(array.nbytes()) != bytes)
    throw py::value_error(std::string(what) + " holds " + std::to_string(array.nbytes()) +
                          " bytes, not " + std::to_string(bytes));
  // Writable access is requested only when Pointer is std::byte*, so a read-only output array
  // raises an error here while a read-only input is accepted. The pointer is good only as long as
  // the caller keeps the array alive.
  return reinterpret_cast<Pointer>(array.request(std::is_same_v<Pointer, std::byte*>).ptr);
}

// Runs steps steps over the arrays (steps along their first axis), the GIL
// released for chunks of steps; warnings go to warn between chunks. Ctrl-C
// (KeyboardInterrupt) between two chunks leaves the simulation after its last
// whole step, to go on; any other failure ends it.
void runSteps(SessionHandle& handle, const py::array& input, const std::optional<py::array>& reset,
              py::array& output, size_t steps, const py::object& warn) {
  // The checks from here to checkStepRoom stand before the try, so an argument they refuse leaves
  // the simulation as it was and still usable.
  ArraySession& session = usable(handle);
  const size_t inBytes = session.input().stepBytes(), outBytes = session.output().stepBytes();
  const auto* in = bytesOf<const std::byte*>(input, steps * inBytes, "the input");
  auto* out = bytesOf<std::byte*>(output, steps * outBytes, "the output");
  const std::byte* resets = nullptr;
  // A reset array given for a block without a reset input is ignored, and resets stays null.
  if (session.hasResetInput()) {
    if (!reset) throw py::value_error("the block has a reset input: a reset signal is required");
    resets = bytesOf<const std::byte*>(*reset, steps * session.resetBytes(), "the reset signal");
  }
  sim::checkStepRoom(session.steps(), steps);
  // With 48-byte steps this is 4194304 / 48 = 87381 steps. The inner max keeps the division from a
  // zero divisor; the outer one gives a step larger than the chunk size a chunk of its own, as a
  // chunk of 0 would keep the loop from advancing.
  const size_t chunk = std::max<size_t>(1, BYTES_PER_CHUNK / std::max<size_t>(1, inBytes));
  // Set while the GIL is still held, so a thread that gets the GIL during a chunk finds the mark
  // and is turned away by usable().
  handle.busy = true;
  session.beginCall(out, steps);
  try {
    // For 200000 steps and a chunk of 87381 the ranges start at 0, 87381 and 174762, and the last
    // one is cut to 25238 steps. Only that last run gets more = false.
    for (size_t first = 0; first < steps; first += chunk) {
      const size_t last = std::min(steps, first + chunk);
      const long before = session.steps();
      try {
        // The scope of released is this inner try, so the GIL is held again before the handler
        // below runs, which calls into Python.
        py::gil_scoped_release released;
        session.run(in + first * inBytes, resets ? resets + first * session.resetBytes() : nullptr,
                    out + first * outBytes, last - first, last < steps);
      } catch (const sim::SimulationError& error) {
        // The warnings are told before the refusal they led up to. If warn raises, its exception
        // goes out in place of the BlockError; either way the outer handler abandons the session.
        passWarnings(session.takeWarnings(), warn);
        throw blockError(error.what(), session.steps());
      }
      // The output holds a step only where one was made.
      if (static_cast<uint64_t>(session.steps() - before) != last - first)
        throw std::runtime_error("the simulation made " + std::to_string(session.steps() - before) +
                                 " of the " + std::to_string(last - first) + " steps asked for");
      // warn may run Python code of the caller. busy is still set then, so a call from there back
      // into this session's run is refused.
      passWarnings(session.takeWarnings(), warn);
      // Python only notes a signal while the steps run without the GIL; its handler runs when
      // asked for here. A nonzero result means that the handler raised and the error is pending.
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    }
  } catch (const py::error_already_set& error) {
    handle.busy = false;
    // This also covers a KeyboardInterrupt raised inside warn. Everything else, a BlockError or a
    // warning turned into an error included, ends the simulation.
    if (!error.matches(PyExc_KeyboardInterrupt)) {
      session.abandon();
      throw;
    }
    // The simulation goes on: the checks reach the last step made before the
    // arrays may go, and what they found is told before the interrupt.
    try {
      session.endCall();
    } catch (...) {
      // What the check threw replaces the interrupt, and the simulation does not go on after it.
      session.abandon();
      throw;
    }
    passWarnings(session.takeWarnings(), warn);
    throw;
  } catch (...) {
    // Failures that are not Python errors come here, such as the step count mismatch above; the
    // translators turn the host's own exceptions into Python ones afterwards.
    handle.busy = false;
    session.abandon();
    throw;
  }
  handle.busy = false;
}

py::tuple shapeOf(const PortLayout& layout) {
  // A vector port gives (W,) and a matrix port (R, C), without the step axis.
  py::tuple shape(layout.shape.size());
  for (size_t i = 0; i < layout.shape.size(); ++i) shape[i] = layout.shape[i];
  return shape;
}

}  // namespace

// Python holds a SessionHandle, not the ArraySession itself, so that busy sits beside the session.
// The members that act on the simulation go through usable(); the plain properties do not, and so
// can still be read after its end.
void defineSession(py::module_& module) {
  py::class_<SessionHandle>(module, "Session",
                            "One block through one simulation; the package's simulate and Block "
                            "check the arguments and arrays before they come here.")
      .def(py::init([](std::string blockPath, std::vector<double> params, std::vector<int64_t> dims,
                       std::string dimsText, bool frames, bool complex, int32_t dataType,
                       int32_t resetType, double sampleTime, std::string sampleTimeText,
                       double offsetTime, std::string offsetText, bool accuracyCheck,
                       std::optional<bool> wantReset) {
             sim::FeedSetup feed;
             feed.frames = frames, feed.complex = complex;
             feed.dataType = dataType, feed.resetType = resetType;
             feed.sampleTime = sampleTime, feed.offsetTime = offsetTime;
             // The braces fill SessionArguments by position, and the py::arg names below pair with
             // the lambda's parameters by position too. Several neighbours share a type, so a
             // swapped pair would still compile; a new field has to be put in the same place in
             // each list.
             return openSession({std::move(blockPath), std::move(params), std::move(dims),
                                 std::move(dimsText), feed, std::move(sampleTimeText),
                                 std::move(offsetText), accuracyCheck, wantReset});
           }),
           py::arg("block"), py::arg("params"), py::arg("dims"), py::arg("dims_text"),
           py::arg("frames"), py::arg("complex"), py::arg("data_type"), py::arg("reset_type"),
           py::arg("sample_time"), py::arg("sample_time_text"), py::arg("offset"),
           py::arg("offset_text"), py::arg("accuracy_check"), py::arg("want_reset"))
      .def_property_readonly("has_reset",
                             [](const SessionHandle& h) { return h.session->hasResetInput(); })
      .def_property_readonly("reset_hint",
                             [](const SessionHandle& h) { return h.session->resetInputHint(); })
      .def_property_readonly("input_shape",
                             [](const SessionHandle& h) { return shapeOf(h.session->input()); })
      .def_property_readonly("output_shape",
                             [](const SessionHandle& h) { return shapeOf(h.session->output()); })
      .def_property_readonly("output_type",
                             [](const SessionHandle& h) { return h.session->output().dataType; })
      .def_property_readonly("steps", [](const SessionHandle& h) { return h.session->steps(); })
      .def_property_readonly("finished",
                             [](const SessionHandle& h) { return h.session->finished(); })
      .def_property_readonly("describe_json",
                             [](const SessionHandle& h) { return h.session->describeJson(); })
      .def_property_readonly("names",
                             [](const SessionHandle& h) {
                               const sim::InputNames& names = h.session->names();
                               return py::make_tuple(names.columns, names.stamps);
                             })
      .def(
          "set_names",
          [](SessionHandle& h, std::vector<std::string> columns, std::string stamps) {
            // Filled by position: the column names first, then the stamp column's name.
            h.session->setNames({std::move(columns), std::move(stamps)});
          },
          py::arg("columns"), py::arg("stamps"),
          "Names the input's columns and stamps, which a snapshot saves.")
      .def(
          "codegen", [](SessionHandle& h) { return usable(h).codegenLines(); },
          "The code-generation record, one string per line.")
      .def("run", &runSteps, py::arg("input"), py::arg("reset"), py::arg("output"),
           py::arg("steps"), py::arg("warn"),
           "Runs steps steps: input, reset and output C-contiguous, steps along the first axis.")
      .def(
          "snapshot",
          [](SessionHandle& h) { return py::bytes(sim::encodeState(usable(h).saveState())); },
          "The state file's bytes of the simulation after its last step.")
      .def(
          "resume",
          [](SessionHandle& h, const py::bytes& state, const std::string& name) {
            ArraySession& session = usable(h);
            // Only a session with no steps made can take over a state; this refusal leaves it
            // usable, unlike a failure in the restore below.
            if (session.steps() > 0)
              throw py::value_error("a simulation continues a state before its first step only");
            try {
              // The view points into the bytes object, which the caller's argument keeps alive for
              // the call. A failure to decode or to restore abandons the session, so nothing can
              // run on from a state only partly taken over.
              session.restoreState(sim::decodeState(std::string_view(state), name), name);
            } catch (...) {
              session.abandon();
              throw;
            }
          },
          py::arg("state"), py::arg("name"),
          "Continues the state of a state file's bytes, before the first step; refuses one "
          "saved under other settings (ValueError naming what differs).")
      .def(
          "finish",
          [](SessionHandle& h, const py::object& warn, bool toContinue) {
            // usable() is not called here because it raises for an ended simulation, while a
            // repeated finish has to return quietly.
            if (h.busy) throw py::value_error("the simulation is running in another thread");
            if (h.session->finished()) return;
            if (toContinue)
              h.session->finishToContinue();
            else
              h.session->finish();
            // Taken after the end, because the checks' last words and mdlFinish can add warnings.
            // When finishing throws, this line is not reached.
            passWarnings(h.session->takeWarnings(), warn);
          },
          py::arg("warn"), py::arg("to_continue") = false,
          "Ends the simulation (mdlFinish); a second call does nothing. to_continue: its state "
          "goes on elsewhere, which tells the checks' last words.");
}

}  // namespace plenvask::binding
