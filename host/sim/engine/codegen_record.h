// The textual code-generation record: what a block wrote through the host's
// writer services, in the order it wrote it.
#ifndef PLENVASK_SIM_ENGINE_CODEGEN_RECORD_H
#define PLENVASK_SIM_ENGINE_CODEGEN_RECORD_H

#include <string>
#include <vector>

#include "kit/block_host.h"

namespace plenvask::sim {

// Each text on its own line; each name/value pair on its own line as the
// name, one space and the value, indented by two spaces per open section (a
// text ending in '{' opens one, a text starting with '}' closes it). Calls of
// other services are left out.
std::string renderCodegenRecord(const std::vector<kit::ServiceCall>& calls);

// The value of one name/value pair as it appears in the record.
std::string renderSettingValue(const kit::ServiceCall& call);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_ENGINE_CODEGEN_RECORD_H
