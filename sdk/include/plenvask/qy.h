// libqy: the host's array and memory library.
//
// An array has a shape (rows x columns), a class, a complex flag and a sparse
// flag. Real and imaginary parts are stored separately, each column by column.
// The functions in the first group are the ones a plug-in may call; the rest
// are for the host itself. Nothing here throws; every function is callable
// from C.
#ifndef PLENVASK_QY_H
#define PLENVASK_QY_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QyArray QyArray;
// Opaque handle of a host array; plug-ins pass it only to the qy functions.
typedef QyArray* ArrayHandle;

// The class of an array's elements.
typedef enum QyClass {
  QY_CLASS_DOUBLE = 0,
  QY_CLASS_SINGLE,
  QY_CLASS_INT8,
  QY_CLASS_UINT8,
  QY_CLASS_INT16,
  QY_CLASS_UINT16,
  QY_CLASS_INT32,
  QY_CLASS_UINT32,
  QY_CLASS_LOGICAL,
  QY_CLASS_CHAR
} QyClass;

// Complexity argument of the constructors.
enum { QY_REAL = 0, QY_COMPLEX = 1 };

/* ---- Plug-in interface -------------------------------------------------- */

// The real doubles of a double array, column by column (for a sparse array:
// its stored non-zeros). Null for any other class and for an array without
// elements.
double* qyGetPr(const QyArray* array);
size_t qyGetM(const QyArray* array);                 // rows
size_t qyGetN(const QyArray* array);                 // columns
size_t qyGetNumberOfElements(const QyArray* array);  // rows x columns
bool qyIsComplex(const QyArray* array);
// Numeric classes: double, single and the integer classes (not logical, not char).
bool qyIsNumeric(const QyArray* array);
bool qyIsSparse(const QyArray* array);
bool qyIsDouble(const QyArray* array);
bool qyIsInf(double value);
bool qyIsNaN(double value);
// A zero-filled rows x columns double matrix; complexity is QY_REAL or
// QY_COMPLEX. The array belongs to the current memory scope (see below).
// Null if memory is exhausted.
ArrayHandle qyCreateDoubleMatrix(size_t rows, size_t columns, int complexity);
// Zero-filled memory for count elements of size bytes, owned by the current
// memory scope: the host reclaims it; the caller never frees it. Null when
// count x size overflows or memory is exhausted.
void* qyCalloc(size_t count, size_t size);

/* ---- Host interface ----------------------------------------------------- */

// A full (non-sparse) rows x columns array of the given class, zero-filled.
// Owned by the caller, who releases it with qyDestroyArray.
ArrayHandle qyCreateNumericMatrix(size_t rows, size_t columns, QyClass cls, int complexity);
// A sparse double rows x columns array with room for capacity non-zeros, all
// zero. Owned by the caller.
ArrayHandle qyCreateSparseDouble(size_t rows, size_t columns, size_t capacity, int complexity);
// A 1 x strlen(text) char array. Owned by the caller.
ArrayHandle qyCreateString(const char* text);
// Releases an array made by any constructor (also one held by a scope, which
// then forgets it). Null is accepted.
void qyDestroyArray(ArrayHandle array);

QyClass qyGetClass(const QyArray* array);
// Raw element storage of the real and the imaginary part (null when absent).
void* qyGetRealData(const QyArray* array);
void* qyGetImagData(const QyArray* array);
// Size in bytes of one element (one part) of the class.
size_t qyElementSize(QyClass cls);

// Memory scopes. Memory from qyCalloc and arrays from qyCreateDoubleMatrix
// belong to the innermost open scope of the calling thread; closing the scope
// releases all of it. Without an open scope they belong to a process-wide
// scope released at exit.
typedef struct QyScope QyScope;
QyScope* qyOpenScope(void);
void qyCloseScope(QyScope* scope);
// Takes an array out of its scope: the caller now owns it (qyDestroyArray).
void qyDetachArray(ArrayHandle array);
// Number of blocks and arrays that a scope currently holds.
size_t qyScopeSize(const QyScope* scope);

#ifdef __cplusplus
}
#endif

#endif  // PLENVASK_QY_H
