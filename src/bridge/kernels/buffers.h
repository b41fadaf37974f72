// Typed views of NumPy arrays (any object with the buffer protocol) for the
// matrix kernels: the data stays where it is, the view checks item type and
// layout once and is released when it goes out of scope.
#pragma once
#include <Python.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace buffers {

// One C-contiguous buffer; `what` names the argument in messages.
class View {
public:
    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View() {
        if (held_) PyBuffer_Release(&view_);
    }

    bool load(PyObject* o, bool writable, const char* what) {
        const int flags = PyBUF_FORMAT | PyBUF_C_CONTIGUOUS | (writable ? PyBUF_WRITABLE : 0);
        if (PyObject_GetBuffer(o, &view_, flags) < 0) {
            // A refusal of the object or its layout is said in the argument's
            // terms; any other error (no memory, an interrupt) stays as raised.
            if (PyErr_ExceptionMatches(PyExc_BufferError) || PyErr_ExceptionMatches(PyExc_TypeError) ||
                PyErr_ExceptionMatches(PyExc_ValueError))
                PyErr_Format(PyExc_TypeError, "%s must be a contiguous%s array", what, writable ? " writable" : "");
            return false;
        }
        held_ = true;
        return true;
    }
    // The item code without byte-order mark ('d', 'i', 'l', 'q', 'O', ...).
    char code() const {
        const char* f = view_.format ? view_.format : "B";
        if (*f == '@' || *f == '=' || *f == '<') ++f;
        return f[1] == 0 ? *f : '\0';
    }
    Py_ssize_t itemsize() const { return view_.itemsize; }
    // Signed integers of the given width in bytes.
    bool holdsIntegers(Py_ssize_t width) const {
        const char c = code();
        return c && std::strchr("ilq", c) && view_.itemsize == width;
    }
    int ndim() const { return view_.ndim; }
    // The length of dimension d (d < ndim()).
    Py_ssize_t extent(int d) const { return view_.shape[d]; }
    Py_ssize_t size() const { return view_.itemsize ? view_.len / view_.itemsize : 0; }
    void* data() const { return view_.buf; }

private:
    Py_buffer view_{};
    bool held_ = false;
};

// A buffer of items of type T (double, or PyObject* for object arrays).
template <typename T>
class Typed {
public:
    bool load(PyObject* o, bool writable, const char* what) {
        if (!view_.load(o, writable, what)) return false;
        const char expected = std::is_same_v<T, double> ? 'd' : 'O';
        if (view_.code() != expected || view_.itemsize() != static_cast<Py_ssize_t>(sizeof(T))) {
            PyErr_Format(PyExc_TypeError, "%s must hold %s items", what, expected == 'd' ? "float64" : "object");
            return false;
        }
        return true;
    }
    Py_ssize_t size() const { return view_.size(); }
    int ndim() const { return view_.ndim(); }
    Py_ssize_t extent(int d) const { return view_.extent(d); }
    T* data() const { return static_cast<T*>(view_.data()); }
    T& operator[](Py_ssize_t k) const { return data()[k]; }

private:
    View view_;
};

// A buffer of signed integers of 32 or 64 bits, read as 64-bit values:
// index arrays come as either, and a wider one must not wrap silently.
class Integers {
public:
    bool load(PyObject* o, bool writable, const char* what) {
        if (!view_.load(o, writable, what)) return false;
        if (!view_.holdsIntegers(4) && !view_.holdsIntegers(8)) {
            PyErr_Format(PyExc_TypeError, "%s must hold int32 or int64 items", what);
            return false;
        }
        wide_ = view_.itemsize() == 8;
        return true;
    }
    bool isInt32() const { return !wide_; }
    Py_ssize_t size() const { return view_.size(); }
    int64_t operator[](Py_ssize_t k) const {
        return wide_ ? static_cast<const int64_t*>(view_.data())[k] : static_cast<const int32_t*>(view_.data())[k];
    }
    int32_t* int32Data() const { return wide_ ? nullptr : static_cast<int32_t*>(view_.data()); }

private:
    View view_;
    bool wide_ = false;
};

// Sets the exception and gives null, for kernels that fail with a fixed text.
inline PyObject* fail(PyObject* type, const char* message) {
    PyErr_SetString(type, message);
    return nullptr;
}

// Stores item (a new reference, stolen) at position k of an object array,
// releasing what was there.
inline void storeObject(const Typed<PyObject*>& out, Py_ssize_t k, PyObject* item) {
    PyObject* old = out[k];
    out[k] = item;
    Py_XDECREF(old);
}

}  // namespace buffers
