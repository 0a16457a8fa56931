// Reading a FLAG argument: its first double truncated toward zero to 32 bits.
#ifndef MELQUARVENT_ENTRY_FLAG_READING_H
#define MELQUARVENT_ENTRY_FLAG_READING_H

#include <cstdint>

#include "plenvask/qy.h"

struct FlagReading {
  bool inRange;   // the array holds a double that is a number inside the 32-bit range
  bool integral;  // and that number is whole
  int32_t value;  // the number truncated toward zero; 0 when not in range
};

FlagReading readFlag(const ArrayHandle flag);

#endif  // MELQUARVENT_ENTRY_FLAG_READING_H
