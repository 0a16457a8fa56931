// libqy: arrays and host-owned memory.
#include "plenvask/qy.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

struct QyArray {
  QyClass cls = QY_CLASS_DOUBLE;
  size_t rows = 0;
  size_t columns = 0;
  bool complex = false;
  bool sparse = false;
  size_t storedElements = 0;  // elements held in each part (non-zeros for sparse)
  void* real = nullptr;
  void* imag = nullptr;
  QyScope* scope = nullptr;     // the scope that owns it, or null when the caller does
  QyArray* previous = nullptr;  // the scope's list of its arrays
  QyArray* next = nullptr;
};

namespace {

// What qyCalloc puts before each block it hands out: the scope's list of
// its blocks. As large as the strictest alignment, so the block keeps it.
struct alignas(std::max_align_t) BlockHeader {
  BlockHeader* next = nullptr;
};

}  // namespace

// A scope's arrays and blocks are lists through the items themselves, so
// that opening and closing a scope that holds nothing costs a few stores.
struct QyScope {
  QyScope* outer = nullptr;
  QyArray* arrays = nullptr;
  BlockHeader* blocks = nullptr;
  size_t size = 0;
};

namespace {

void addArray(QyScope* scope, QyArray* array) {
  array->scope = scope;
  array->previous = nullptr;
  array->next = scope->arrays;
  if (scope->arrays != nullptr) scope->arrays->previous = array;
  scope->arrays = array;
  ++scope->size;
}

void removeArray(QyArray* array) {
  QyScope* scope = array->scope;
  if (array->previous != nullptr)
    array->previous->next = array->next;
  else
    scope->arrays = array->next;
  if (array->next != nullptr) array->next->previous = array->previous;
  array->scope = nullptr;
  array->previous = array->next = nullptr;
  --scope->size;
}

void freeParts(QyArray* array) {
  std::free(array->real);
  std::free(array->imag);
}

// Frees everything the scope holds; the scope is then empty.
void releaseContents(QyScope* scope) {
  for (QyArray* array = scope->arrays; array != nullptr;) {
    QyArray* next = array->next;
    freeParts(array);
    delete array;
    array = next;
  }
  for (BlockHeader* block = scope->blocks; block != nullptr;) {
    BlockHeader* next = block->next;
    std::free(block);
    block = next;
  }
  scope->arrays = nullptr;
  scope->blocks = nullptr;
  scope->size = 0;
}

// A thread's scopes: the innermost open one, and closed ones kept for the
// next ones to open, so that a host that opens a scope around every call of
// a plug-in allocates nothing for it. Trivial, so that reaching it costs one
// look-up; what is kept is released when the thread ends.
struct ThreadScopes {
  static constexpr int KEPT_LIMIT = 4;
  QyScope* innermost = nullptr;
  QyScope* kept[KEPT_LIMIT] = {};
  int keptCount = 0;
  bool releasedAtExit = false;
};
thread_local ThreadScopes threadScopes;

struct KeptScopesRelease {
  ~KeptScopesRelease() {
    ThreadScopes& scopes = threadScopes;
    for (int i = 0; i < scopes.keptCount; ++i) delete scopes.kept[i];
    scopes.keptCount = 0;
  }
};

QyScope* newScope(ThreadScopes& scopes) {
  if (scopes.keptCount > 0) return scopes.kept[--scopes.keptCount];
  return new (std::nothrow) QyScope;
}

void releaseScope(ThreadScopes& scopes, QyScope* scope) {
  releaseContents(scope);
  scope->outer = nullptr;
  if (scopes.keptCount == ThreadScopes::KEPT_LIMIT) return delete scope;
  if (!scopes.releasedAtExit) {
    thread_local KeptScopesRelease release;
    (void)release;
    scopes.releasedAtExit = true;
  }
  scopes.kept[scopes.keptCount++] = scope;
}

// Owns what is allocated while no scope is open, and releases it at exit.
struct ProcessScope {
  QyScope scope;
  ~ProcessScope() { releaseContents(&scope); }
};

QyScope* currentScope() {
  static ProcessScope processScope;
  QyScope* innermost = threadScopes.innermost;
  return innermost != nullptr ? innermost : &processScope.scope;
}

bool multiplyOverflows(size_t a, size_t b, size_t* product) {
  return __builtin_mul_overflow(a, b, product);
}

QyArray* newArray(size_t rows, size_t columns, QyClass cls, int complexity, bool sparse,
                  size_t stored) {
  QyArray* array = new (std::nothrow) QyArray;
  if (array == nullptr) return nullptr;
  array->cls = cls;
  array->rows = rows;
  array->columns = columns;
  array->complex = complexity == QY_COMPLEX;
  array->sparse = sparse;
  array->storedElements = stored;
  if (stored > 0) {
    const size_t size = qyElementSize(cls);
    array->real = std::calloc(stored, size);
    if (array->complex) array->imag = std::calloc(stored, size);
    if (array->real == nullptr || (array->complex && array->imag == nullptr)) {
      freeParts(array);
      delete array;
      return nullptr;
    }
  }
  return array;
}

}  // namespace

extern "C" {

double* qyGetPr(const QyArray* array) {
  if (array == nullptr || array->cls != QY_CLASS_DOUBLE) return nullptr;
  return static_cast<double*>(array->real);
}

size_t qyGetM(const QyArray* array) {
  return array->rows;
}
size_t qyGetN(const QyArray* array) {
  return array->columns;
}
size_t qyGetNumberOfElements(const QyArray* array) {
  size_t count = 0;
  return multiplyOverflows(array->rows, array->columns, &count) ? SIZE_MAX : count;
}
bool qyIsComplex(const QyArray* array) {
  return array->complex;
}
bool qyIsNumeric(const QyArray* array) {
  return array->cls != QY_CLASS_LOGICAL && array->cls != QY_CLASS_CHAR;
}
bool qyIsSparse(const QyArray* array) {
  return array->sparse;
}
bool qyIsDouble(const QyArray* array) {
  return array->cls == QY_CLASS_DOUBLE;
}
bool qyIsInf(double value) {
  return std::isinf(value);
}
bool qyIsNaN(double value) {
  return std::isnan(value);
}

ArrayHandle qyCreateDoubleMatrix(size_t rows, size_t columns, int complexity) {
  QyArray* array = qyCreateNumericMatrix(rows, columns, QY_CLASS_DOUBLE, complexity);
  if (array == nullptr) return nullptr;
  addArray(currentScope(), array);
  return array;
}

void* qyCalloc(size_t count, size_t size) {
  size_t bytes = 0;
  if (multiplyOverflows(count, size, &bytes) || bytes > SIZE_MAX - sizeof(BlockHeader))
    return nullptr;
  void* memory = std::calloc(sizeof(BlockHeader) + bytes, 1);
  if (memory == nullptr) return nullptr;
  auto* header = new (memory) BlockHeader;
  QyScope* scope = currentScope();
  header->next = scope->blocks;
  scope->blocks = header;
  ++scope->size;
  return header + 1;
}

ArrayHandle qyCreateNumericMatrix(size_t rows, size_t columns, QyClass cls, int complexity) {
  size_t count = 0;
  if (multiplyOverflows(rows, columns, &count)) return nullptr;
  return newArray(rows, columns, cls, complexity, false, count);
}

ArrayHandle qyCreateSparseDouble(size_t rows, size_t columns, size_t capacity, int complexity) {
  return newArray(rows, columns, QY_CLASS_DOUBLE, complexity, true, capacity);
}

ArrayHandle qyCreateString(const char* text) {
  const size_t length = std::strlen(text);
  QyArray* array = qyCreateNumericMatrix(1, length, QY_CLASS_CHAR, QY_REAL);
  if (array != nullptr && length > 0) std::memcpy(array->real, text, length);
  return array;
}

void qyDestroyArray(ArrayHandle array) {
  if (array == nullptr) return;
  if (array->scope != nullptr) removeArray(array);
  freeParts(array);
  delete array;
}

QyClass qyGetClass(const QyArray* array) {
  return array->cls;
}
void* qyGetRealData(const QyArray* array) {
  return array->real;
}
void* qyGetImagData(const QyArray* array) {
  return array->imag;
}

size_t qyElementSize(QyClass cls) {
  switch (cls) {
    case QY_CLASS_DOUBLE:
      return 8;
    case QY_CLASS_SINGLE:
    case QY_CLASS_INT32:
    case QY_CLASS_UINT32:
      return 4;
    case QY_CLASS_INT16:
    case QY_CLASS_UINT16:
    case QY_CLASS_CHAR:
      return 2;
    case QY_CLASS_INT8:
    case QY_CLASS_UINT8:
    case QY_CLASS_LOGICAL:
      return 1;
  }
  return 1;
}

QyScope* qyOpenScope(void) {
  ThreadScopes& scopes = threadScopes;
  QyScope* scope = newScope(scopes);
  if (scope == nullptr) return nullptr;
  scope->outer = scopes.innermost;
  scopes.innermost = scope;
  return scope;
}

void qyCloseScope(QyScope* scope) {
  if (scope == nullptr) return;
  // Close inner scopes left open first, so the chain stays intact.
  ThreadScopes& scopes = threadScopes;
  while (scopes.innermost != nullptr && scopes.innermost != scope) qyCloseScope(scopes.innermost);
  if (scopes.innermost == scope) scopes.innermost = scope->outer;
  releaseScope(scopes, scope);
}

void qyDetachArray(ArrayHandle array) {
  if (array == nullptr || array->scope == nullptr) return;
  removeArray(array);
}

size_t qyScopeSize(const QyScope* scope) {
  return scope->size;
}

}  // extern "C"
