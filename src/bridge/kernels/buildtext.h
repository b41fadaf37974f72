// Text that model building hands to the library: type and sense characters,
// element names and the indexed names of families of elements.
#pragma once
#include <Python.h>

#include <string>

namespace buildtext {

// The code of a one-character text, or the byte of a bytes or bytearray
// object of one byte.  Anything else raises what Python's ord() would say
// about it.
bool codePoint(PyObject* o, Py_UCS4* out);
// The same as the character the library receives; a code beyond ASCII
// raises ValueError.
bool charCode(PyObject* o, char* out);
// charCode of o[0].
bool firstCharCode(PyObject* o, char* out);

// A name as the library takes it: a text becomes its UTF-8 bytes (strict),
// bytes and bytearray stay; anything else (None included) is a TypeError.
// New reference, or null with an exception set.
PyObject* nameBytes(PyObject* name);

// name[k1,k2,...] for one key: the empty text for a false name; a key that is
// a text (exactly str) or cannot be iterated stands for itself.  New
// reference, or null with an exception set.
PyObject* indexName(PyObject* name, PyObject* key);

// Appends the characters of `name` to `store` as single bytes: each must be
// an ASCII character.  A text is copied at once; any other object is taken
// item by item through codePoint.
bool appendAscii(PyObject* name, std::string& store);

}  // namespace buildtext
