/* The kinds of value that a block hands the host's code-generation record
 * through the name/value writer service (hostWriteNameValue), and the data
 * type word that goes with them. */
#ifndef PLENVASK_CODEGEN_KINDS_H
#define PLENVASK_CODEGEN_KINDS_H

#include <stdint.h>

/* Kinds of value (SSWRITE_VALUE_type); the value pointer points to: */
enum {
  SSWRITE_VALUE_TEXT = 0,          /* a text */
  SSWRITE_VALUE_TEXT_ALT = 1,      /* a text, written in the host's second form */
  SSWRITE_VALUE_LIST = 2,          /* rows texts (an array of const char*) */
  SSWRITE_VALUE_DOUBLE = 3,        /* one double */
  SSWRITE_VALUE_DOUBLE_VECTOR = 4, /* rows doubles */
  SSWRITE_VALUE_DOUBLE_MATRIX = 5, /* rows x cols doubles, column by column */
  SSWRITE_VALUE_TYPED = 6,         /* one element of the data type word's type */
  SSWRITE_VALUE_TYPED_VECTOR = 7,  /* rows such elements */
  SSWRITE_VALUE_TYPED_MATRIX = 8,  /* rows x cols such elements */
  SSWRITE_VALUE_SPLIT_VECTOR = 9,  /* a SplitValue of rows elements */
  SSWRITE_VALUE_SPLIT_MATRIX = 10  /* a SplitValue of rows x cols elements */
};

/* Set in a data type word (a DTYPE_ id) when the value is complex: typed
 * complex elements are (real, imaginary) pairs; split ones use imagParts.
 * A macro, so that it combines with the DTYPE_ ids in C and C++ alike. */
#define COMPLEX_TYPE_BIT 0x10000

/* The value of kinds 9 and 10: real and imaginary parts in separate arrays. */
typedef struct SplitValue {
  const void* realParts;
  const void* imagParts; /* needed only when the data type word has COMPLEX_TYPE_BIT */
} SplitValue;

#endif /* PLENVASK_CODEGEN_KINDS_H */
