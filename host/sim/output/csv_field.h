// A field of a CSV table the host writes from the input's text (a column's
// name, a time stamp): quoted as RFC 4180 has it, and with every byte that
// could steer a terminal or break a line escaped.
#ifndef PLENVASK_SIM_OUTPUT_CSV_FIELD_H
#define PLENVASK_SIM_OUTPUT_CSV_FIELD_H

#include <string>
#include <string_view>

namespace plenvask::sim {

// Appends text to line as one CSV field. Valid UTF-8 is kept as it is but
// for the control characters (C0, DEL and C1), which, with every byte that
// is not part of valid UTF-8, are written \xHH (NUL as \0), and a backslash
// is written \\. The field is then quoted, its quotes doubled, where it
// holds a comma or a quote or starts or ends with a blank.
void appendCsvField(std::string& line, std::string_view text);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_OUTPUT_CSV_FIELD_H
