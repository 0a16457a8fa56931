// The host's fields, where each lives, and whether it takes a canary (the
// reserved words and slots) or is noted as the host set it (everything the
// host itself reads: names, pointers, services, contexts, call arguments).
#include "validate/host_fields.h"

#include <cstring>

namespace plenvask::validate {

namespace {

// Checks that one call of a block's entry leaves the host's fields alone. A constant table gives
// each field's place, offset and size; before() resolves each entry to an address, once per port
// or work vector, fills the canary fields and copies the bytes of all of them. after() resolves
// the addresses again and compares, keeping the first difference as text. Fields that the host
// renewed through a service call in between are passed over. Each after() needs its own before()
// on the same session, because only the latest copy is held.
enum class Place { Record, Services, Aux, Input, Output, Work };

// The offset counts from the start of the struct that place selects, so one entry serves all the
// ports or work vectors of its kind.
struct Field {
  const char* name;
  Place place;
  size_t offset;
  size_t size;
  bool canary;
};

// Written to each byte of a canary field, so a four-byte field reads 0xA5A5A5A5 during the call.
constexpr uint8_t CANARY = 0xA5;
// The old contents are not put back after the call, so mark a field this way only when nothing
// needs its value.
constexpr bool CANARY_FIELD = true;
constexpr bool NOTED = false;

// The member gives both the text and the offset, so renaming it in BlockRecord breaks the build
// here and the table cannot drift. The text also appears in the violation.
#define IN_RECORD(member, kind)                                                              \
  Field {                                                                                    \
#member, Place::Record, offsetof(BlockRecord, member), sizeof(BlockRecord::member), kind \
  }
// The sizes are nested in the record, so two offsets add up: with sizes at byte 32 and a member 4
// bytes into it, the entry would hold 36.
#define IN_SIZES(member)                                                                          \
  Field {                                                                                         \
    "sizes." #member, Place::Record, offsetof(BlockRecord, sizes) + offsetof(BlockSizes, member), \
        sizeof(BlockSizes::member), CANARY_FIELD                                                  \
  }
// The place is passed along with the type because it decides which pointer of the record
// addressOf() follows.
#define IN_TABLE(place, type, member, kind)                            \
  Field {                                                              \
#member, place, offsetof(type, member), sizeof(type::member), kind \
  }

// The order matters: the entry for a pointer stands ahead of the entries reached through it.
// after() stops at the first difference, so a block that overwrote services is reported before
// anything is read through the new pointer. A noted pointer is compared by its own value, not by
// what it points to.
const Field FIELDS[] = {
    IN_RECORD(sfcnName, NOTED),
    IN_RECORD(blockPath, NOTED),
    IN_RECORD(hostInstance, NOTED),
    IN_RECORD(rootRecord, NOTED),
    IN_SIZES(hostWords0to1),
    IN_SIZES(hostWord5),
    IN_SIZES(hostWords8to14),
    IN_SIZES(hostWords15to18),
    IN_SIZES(hostWords20to22),
    IN_SIZES(hostWords24to30),
    IN_SIZES(hostWords32to37),
    Field{"sizes.callArg", Place::Record,
          offsetof(BlockRecord, sizes) + offsetof(BlockSizes, callArg), sizeof(int32_t), NOTED},
    IN_RECORD(hostSetNumInputPorts, NOTED),
    IN_RECORD(hostSetNumInputPortsCtx, NOTED),
    IN_RECORD(hostSetNumOutputPorts, NOTED),
    IN_RECORD(hostSetNumOutputPortsCtx, NOTED),
    IN_RECORD(inputPorts, NOTED),
    IN_RECORD(outputPorts, NOTED),
    IN_RECORD(numParamsGiven, NOTED),
    IN_RECORD(hostParamFlags, CANARY_FIELD),
    IN_RECORD(params, NOTED),
    IN_RECORD(paramAttributes, NOTED),
    IN_RECORD(hostParamState, CANARY_FIELD),
    IN_RECORD(auxMethods, NOTED),
    IN_RECORD(hostModel, CANARY_FIELD),
    IN_RECORD(workVectors, NOTED),
    IN_RECORD(numWorkVectors, NOTED),
    IN_RECORD(hostWorkFlags, CANARY_FIELD),
    IN_RECORD(services, NOTED),
    IN_RECORD(hostServiceState, CANARY_FIELD),
    IN_RECORD(hostSetNumWorkVectors, NOTED),
    IN_RECORD(hostWorkState, CANARY_FIELD),
    IN_RECORD(sampleTimes, NOTED),
    IN_RECORD(hostTimingState, CANARY_FIELD),
    IN_RECORD(hostSlot0, CANARY_FIELD),
    IN_RECORD(hostSlot1, CANARY_FIELD),
    IN_RECORD(hostSlot2, CANARY_FIELD),
    IN_RECORD(hostSlot3, CANARY_FIELD),
    IN_RECORD(hostSlot4, CANARY_FIELD),
    IN_RECORD(hostTrailer, CANARY_FIELD),
    IN_TABLE(Place::Services, HostServiceTable, hostTableKind, CANARY_FIELD),
    IN_TABLE(Place::Services, HostServiceTable, hostTableFlags, CANARY_FIELD),
    IN_TABLE(Place::Services, HostServiceTable, portDimsArg, NOTED),
    IN_TABLE(Place::Services, HostServiceTable, hostModel, CANARY_FIELD),
    IN_TABLE(Place::Services, HostServiceTable, hostWriteText, NOTED),
    IN_TABLE(Place::Services, HostServiceTable, hostWriteNameValue, NOTED),
    IN_TABLE(Place::Services, HostServiceTable, hostWriterState, CANARY_FIELD),
    IN_TABLE(Place::Services, HostServiceTable, writerContext, NOTED),
    IN_TABLE(Place::Services, HostServiceTable, hostStepCount, CANARY_FIELD),
    IN_TABLE(Place::Services, HostServiceTable, portValueArg, NOTED),
    IN_TABLE(Place::Services, HostServiceTable, hostPortState, CANARY_FIELD),
    IN_TABLE(Place::Services, HostServiceTable, hostSetInputDims, NOTED),
    IN_TABLE(Place::Services, HostServiceTable, hostSetOutputDims, NOTED),
    IN_TABLE(Place::Services, HostServiceTable, hostTime, CANARY_FIELD),
    IN_TABLE(Place::Services, HostServiceTable, portSampleTimeArg, NOTED),
    IN_TABLE(Place::Services, HostServiceTable, portOffsetTimeArg, NOTED),
    IN_TABLE(Place::Services, HostServiceTable, hostReserved, CANARY_FIELD),
    IN_TABLE(Place::Aux, AuxMethodTable, hostSlot0, CANARY_FIELD),
    IN_TABLE(Place::Aux, AuxMethodTable, hostSlot1, CANARY_FIELD),
    IN_TABLE(Place::Aux, AuxMethodTable, hostSlot2, CANARY_FIELD),
    IN_TABLE(Place::Input, InputPortRecord, signal, NOTED),
    IN_TABLE(Place::Input, InputPortRecord, hostPortState, CANARY_FIELD),
    IN_TABLE(Place::Input, InputPortRecord, hostPortFlags, CANARY_FIELD),
    IN_TABLE(Place::Input, InputPortRecord, hostDimsInfo, CANARY_FIELD),
    IN_TABLE(Place::Input, InputPortRecord, hostBufferIndex, CANARY_FIELD),
    IN_TABLE(Place::Output, OutputPortRecord, hostPortFlags, CANARY_FIELD),
    IN_TABLE(Place::Output, OutputPortRecord, signal, NOTED),
    IN_TABLE(Place::Output, OutputPortRecord, hostPortState, CANARY_FIELD),
    IN_TABLE(Place::Output, OutputPortRecord, hostReserved, CANARY_FIELD),
    IN_TABLE(Place::Output, OutputPortRecord, hostDimsInfo, CANARY_FIELD),
    IN_TABLE(Place::Output, OutputPortRecord, hostBufferIndex, CANARY_FIELD),
    IN_TABLE(Place::Work, WorkVectorRecord, data, NOTED),
    IN_TABLE(Place::Work, WorkVectorRecord, hostState, CANARY_FIELD),
};

#undef IN_RECORD
#undef IN_SIZES
#undef IN_TABLE

// How many instances of a place the record has now.
int32_t instances(const BlockRecord* S, Place place) {
  // An array that has not been made yet counts as empty whatever the sizes say, so addressOf()
  // never indexes a null array.
  switch (place) {
    case Place::Input:
      return S->inputPorts != nullptr ? S->sizes.numInputPorts : 0;
    case Place::Output:
      return S->outputPorts != nullptr ? S->sizes.numOutputPorts : 0;
    case Place::Work:
      return S->workVectors != nullptr ? S->numWorkVectors : 0;
    default:
      // The record and its two tables exist once. Their pointers get no null test, so services and
      // auxMethods must be set before the guard is used.
      return 1;
  }
}

// The index matters only for ports and work vectors, and must be below instances() for the same
// place.
uint8_t* addressOf(BlockRecord* S, const Field& field, int32_t index) {
  uint8_t* base = nullptr;
  switch (field.place) {
    case Place::Record:
      base = reinterpret_cast<uint8_t*>(S);
      break;
    case Place::Services:
      base = reinterpret_cast<uint8_t*>(S->services);
      break;
    case Place::Aux:
      base = reinterpret_cast<uint8_t*>(S->auxMethods);
      break;
    case Place::Input:
      base = reinterpret_cast<uint8_t*>(&S->inputPorts[index]);
      break;
    case Place::Output:
      base = reinterpret_cast<uint8_t*>(&S->outputPorts[index]);
      break;
    case Place::Work:
      base = reinterpret_cast<uint8_t*>(&S->workVectors[index]);
      break;
  }
  // The base is a byte pointer, so the offset counts bytes: index 2 of the inputs with offset 8 is
  // 8 bytes into inputPorts[2].
  return base + field.offset;
}

// The places that a service call of this call made afresh: their fields
// changed at the host's hand.
struct Renewed {
  bool inputs = false, outputs = false, work = false;
  // A renewed array changes both the record's pointer to it and the contents of its elements, so
  // the pointer's entry is matched by name and the elements by place.
  bool covers(const Field& field) const {
    const bool inputField =
        field.place == Place::Input || std::strcmp(field.name, "inputPorts") == 0;
    const bool outputField =
        field.place == Place::Output || std::strcmp(field.name, "outputPorts") == 0;
    // The work vector count is itself in the table, unlike the port counts, so it has to be
    // excused here as well.
    const bool workField = field.place == Place::Work ||
                           std::strcmp(field.name, "workVectors") == 0 ||
                           std::strcmp(field.name, "numWorkVectors") == 0;
    return (inputs && inputField) || (outputs && outputField) || (work && workField);
  }
};

// Looks only at the log entries that this call added: with from 3 and five calls logged, entries 3
// and 4 count.
Renewed renewedBy(const std::vector<kit::ServiceCall>& calls, size_t from) {
  Renewed renewed;
  for (size_t i = from; i < calls.size(); ++i) {
    renewed.inputs |= calls[i].service == kit::Service::SetNumInputPorts;
    renewed.outputs |= calls[i].service == kit::Service::SetNumOutputPorts;
    renewed.work |= calls[i].service == kit::Service::SetNumWorkVectors;
  }
  return renewed;
}

}  // namespace

void HostFieldGuard::before(BlockInstance& instance) {
  BlockRecord* S = instance.record();
  noted_.clear();
  for (const Field& field : FIELDS) {
    for (int32_t index = 0; index < instances(S, field.place); ++index) {
      uint8_t* address = addressOf(S, field, index);
      if (field.canary) std::memset(address, CANARY, field.size);
      noted_.push_back({&field, index, std::vector<uint8_t>(address, address + field.size)});
    }
  }
  signals_ = SignalState::now();
}

void HostFieldGuard::after(BlockInstance& instance, const std::string& call,
                           size_t servicesBefore) {
  ++calls_;
  if (!violation_.empty()) return;
  BlockRecord* S = instance.record();
  const Renewed renewed = renewedBy(instance.host().serviceCalls(), servicesBefore);
  for (const Noted& noted : noted_) {
    const Field& field = *static_cast<const Field*>(noted.field);
    if (renewed.covers(field) || noted.index >= instances(S, field.place)) continue;
    const uint8_t* address = addressOf(S, field, noted.index);
    if (std::memcmp(address, noted.bytes.data(), field.size) == 0) continue;
    violation_ = call + " changed the host field " + field.name;
    if (field.place == Place::Input || field.place == Place::Output || field.place == Place::Work)
      violation_ += std::string(" of ") +
                    (field.place == Place::Input    ? "input "
                     : field.place == Place::Output ? "output "
                                                    : "work vector ") +
                    std::to_string(noted.index);
    return;
  }
  const std::string signalChanges = SignalState::now().changesSince(signals_);
  if (!signalChanges.empty()) violation_ = call + " changed " + signalChanges;
}

}  // namespace plenvask::validate
