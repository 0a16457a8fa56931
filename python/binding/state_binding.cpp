// State files from Python: their bytes checked and their fields read by the
// host's one reader, written by its one writer.
#include "binding/state_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <string_view>

#include "sim/base/input_names.h"
#include "sim/base/number_text.h"
#include "sim/state/state_file.h"
#include "sim/state/state_match.h"
#include "sim/state/whole_file.h"

namespace py = pybind11;

namespace plenvask::binding {

namespace {

// The sizes become Python integers in their stored order, and dims without sizes give an empty
// list.
py::list dimsOf(const kit::Dims& dims) {
  py::list sizes;
  for (int32_t size : dims.dims) sizes.append(size);
  return sizes;
}

// A work vector's contents as a NumPy array of its type (pairs as complex).
py::array contentsOf(const sim::SavedWorkVector& vector) {
  std::string type = sim::dataTypeName(vector.dataType);
  // Each name maps to a NumPy kind and byte count. A boolean is kept as one byte, so it comes out
  // as uint8 rather than NumPy's bool.
  static const std::pair<const char*, const char*> formats[] = {
      {"double", "f8"}, {"single", "f4"}, {"int8", "i1"},   {"uint8", "u1"},  {"int16", "i2"},
      {"uint16", "u2"}, {"int32", "i4"},  {"uint32", "u4"}, {"boolean", "u1"}};
  // Stays in force for a type name the table does not list, so the vector then shows as unsigned
  // bytes.
  std::string format = "u1";
  for (const auto& [name, code] : formats)
    if (type == name) format = code;
  // Only the two floating types have a complex counterpart: a pair of f8 values is one c16
  // element, a pair of f4 one c8. Other types keep their real code.
  if (vector.complex) format = format == "f8" ? "c16" : format == "f4" ? "c8" : format;
  // The "<" fixes little-endian elements whatever the machine's own order.
  const py::dtype dtype(std::string("<") + format);
  py::array array(dtype, std::vector<py::ssize_t>{static_cast<py::ssize_t>(vector.width)});
  // The size test keeps the copy inside both buffers: 3 complex doubles need 3 * 16 = 48 bytes on
  // each side. An empty vector has nothing to copy and may have a null data pointer.
  if (static_cast<size_t>(array.nbytes()) == vector.data.size() && !vector.data.empty())
    std::memcpy(array.mutable_data(), vector.data.data(), vector.data.size());
  return array;
}

// The fields of a state file's bytes; ValueError when they are not one.
py::dict decode(const py::bytes& bytes, const std::string& name) {
  // The view reads the Python object's own buffer, which the caller's reference keeps alive during
  // the call.
  const sim::SavedState state = sim::decodeState(std::string_view(bytes), name);
  py::dict fields;
  fields["block"] = state.blockName;
  fields["record_version"] = state.recordVersion;
  fields["params"] = state.params;
  fields["dims"] = dimsOf(state.dataDims);
  fields["frames"] = state.frames;
  fields["complex"] = state.complex;
  fields["data_type"] = state.dataType;
  fields["has_reset"] = state.hasReset;
  fields["reset_type"] = state.resetType;
  fields["output_dims"] = dimsOf(state.outputDims);
  fields["output_type"] = state.outputType;
  fields["sample_time"] = state.sampleTime;
  fields["offset"] = state.offsetTime;
  fields["steps"] = state.steps;
  fields["accuracy_check"] = state.accuracyCheck;
  // In the block's order: two vectors may have one name.
  py::list work;
  for (const sim::SavedWorkVector& vector : state.work)
    work.append(py::make_tuple(vector.name, contentsOf(vector)));
  fields["work"] = work;
  fields["columns"] = state.names.columns;
  fields["time_column"] = state.names.stamps;
  return fields;
}

// Raises OSError(errno, reason, path), the system's subclass for its error
// number; errno None where the path names no regular file.
[[noreturn]] void raiseWriteError(const sim::FileWriteError& failure) {
  const py::object code =
      failure.code() != 0 ? py::object(py::int_(failure.code())) : py::object(py::none());
  // Calling OSError with an error number lets Python choose the subclass, so ENOENT yields a
  // FileNotFoundError; the third argument becomes its filename.
  const py::object error = py::handle(PyExc_OSError)(code, failure.reason(), failure.path());
  // The type is taken from the built object, since PyExc_OSError would name only the base class.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  // The exception object picks up the pending Python error when constructed, so the error must be
  // set before this line.
  throw py::error_already_set();
}

// Decoding comes first, so bytes that are refused never reach the writer and the path is left
// alone. What is written is encoded from the decoded fields.
void writeStateFile(const std::string& path, const py::bytes& state) {
  const sim::SavedState decoded = sim::decodeState(std::string_view(state), path);
  try {
    sim::writeStateFile(path, decoded);
  } catch (const sim::FileWriteError& failure) {
    raiseWriteError(failure);
  }
}

}  // namespace

// No state object crosses into Python: callers hold bytes or a dict of fields, and each call
// decodes afresh.
void defineStateFiles(py::module_& module) {
  module.def("decode_state", &decode, py::arg("state"), py::arg("name"),
             "The fields of a state file's bytes, checked whole (ValueError naming what is "
             "wrong, name standing for the file).");
  module.def(
      "read_state_file",
      [](const std::string& path) {
        // The file is decoded and encoded again, so the caller gets the encoder's output for the
        // fields read.
        const std::string bytes = sim::encodeState(sim::readStateFile(path));
        return py::bytes(bytes);
      },
      py::arg("path"), "A state file's bytes, checked whole.");
  module.def("write_state_file", &writeStateFile, py::arg("path"), py::arg("state"),
             "Writes a state file's bytes whole (OSError with the path when it cannot).");
  module.def("check_state_block", &sim::checkSavedBlock, py::arg("saved_block"),
             py::arg("block_path"), py::arg("name"),
             "Refuses (ValueError) a state that the block at block_path did not save, before "
             "the block is set up with its parameters.");
  module.attr("STATE_FILE_VERSION") = sim::STATE_FILE_VERSION;
  module.def("columns_by_name", &sim::columnsByName, py::arg("saved"), py::arg("present"),
             py::arg("lead"),
             "The places in present of saved's names, in saved's order; ValueError (LEAD the "
             "columns ...; this run's input has the columns ...) when one is missing.");
}

}  // namespace plenvask::binding
