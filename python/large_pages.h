// Large arrays on large pages. On a virtual machine the first touch of each
// 4 kB page is a trap that costs microseconds, and the columns of a million
// readings touch eight thousand of them in one call; on 2 MiB pages they
// touch a few dozen. Blocks of 1 MiB and more are mapped on a 2 MiB
// boundary and offered to the kernel's transparent large pages; smaller
// ones come from malloc. Each block keeps its own size in a header, so any
// of them may be grown or freed without being told what it is.
#pragma once

#include <Python.h>

#include <cstddef>
#include <memory>
#include <new>

void* large_pages_allocate(size_t bytes, bool zeroed = false);
void* large_pages_reallocate(void* data, size_t bytes);
void large_pages_free(void* data);

// numpy's data allocator on these blocks, as a handler for
// numpy's PyDataMem_SetHandler: the arrays made while it is set (in this
// thread's context) live on large pages. large_pages_import_numpy() once,
// with the interpreter locked, before the other two.
bool large_pages_import_numpy();
// Sets the handler; returns the one it replaced (a new reference).
PyObject* large_pages_use();
// Puts a handler back (large_pages_use()'s answer); steals the reference.
void large_pages_restore(PyObject* previous);

// A working array of the C++ side on the same blocks, not initialised.
template <class T>
struct large_array {
  struct release {
    void operator()(T* p) const { large_pages_free(p); }
  };
  std::unique_ptr<T[], release> held;
  size_t count = 0;

  explicit large_array(size_t n)
      : held(static_cast<T*>(large_pages_allocate(n * sizeof(T) + (n == 0)))), count(n) {
    if (!held) throw std::bad_alloc();
  }
  T* data() { return held.get(); }
  const T* data() const { return held.get(); }
  size_t size() const { return count; }
  T& operator[](size_t i) { return held[i]; }
  const T& operator[](size_t i) const { return held[i]; }
};
