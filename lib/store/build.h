// Appending elements: the checked, all-or-nothing core of the adding calls.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

#include "store/model.h"

namespace vdl {

// Room for `n` entries, growing geometrically so that one-at-a-time
// additions stay amortised constant time.
template <typename... V>
void reserveAll(size_t n, V&... vectors) {
    ((vectors.capacity() < n ? vectors.reserve(std::max(n, 2 * vectors.capacity())) : void()), ...);
}

// Restores the given sizes of every array after a failed append.
template <typename... V>
void truncateAll(size_t n, V&... vectors) {
    (vectors.resize(std::min(vectors.size(), n)), ...);
}

// Appends n values with IEEE infinities clamped to the library's, or n
// copies of `fallback` when no values are given.
void appendClamped(std::vector<double>& v, size_t n, const double* values, double fallback);
// Appends n names, empty where none is given (no array, a null or empty entry).
void appendNames(NameList& v, size_t n, const char* const* names);

// Appends n variables (pending until the update); `vbeg`/`vind`/`vval` give
// their coefficients in existing rows (column-wise, numnz entries).  Null
// value arrays give the defaults: obj 0, lb 0, ub infinity, type 'C', no name.
int appendVars(VDLmodel* model, int n, int numnz, const int* vbeg, const int* vind, const double* vval,
               const double* obj, const double* lb, const double* ub, const char* vtype,
               const char* const* names);

// Merge duplicate indices (for triples: unordered pairs) into their first
// occurrence, summing coefficients, then drop zeros; return the new length.
size_t cleanSparse(int* ind, double* val, size_t n);
size_t cleanTriples(int* row, int* col, double* val, size_t n);

bool legalSense(char c);

// Argument checks of the adding calls; each returns 0 or records the failure
// on the model and returns its code.
int checkArray(VDLmodel* model, int n, const void* array, const char* what);
int checkValues(VDLmodel* model, int n, const double* v, const char* what);  // no NaN; null passes
// Finite values below the library's infinity, the refusal naming `noun`
// ind[k] (or the k-th without an index array).
int checkCoefficients(VDLmodel* model, int n, const int* ind, const double* v, const char* what, const char* noun);
// Indices referable now (pending ones under UpdateMode 1 for variables and rows).
int checkIndices(VDLmodel* model, ElemKind kind, int n, const int* ind);
// A sparse vector over variables: count, arrays, indices in range, no NaN.
int checkTerms(VDLmodel* model, int n, const int* ind, const double* val, const char* what);
int checkSense(VDLmodel* model, char sense);
bool legalVType(char c);

}  // namespace vdl
