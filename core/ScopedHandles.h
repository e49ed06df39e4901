// Owners for the handles the port hands out, closed through the port when the owner goes out
// of scope. A file error or the end of the process unwinds through the core as an exception,
// and a close written out by hand at the end of a function is skipped on that path; an owner
// is not. Each owner is move-only and closes with the port call that matches its handle:
// CloseHandle for kernel objects (files, processes, tokens, threads), FindClose for searches,
// RegCloseKey for registry keys, where a predefined root is never closed, Release for the Task
// Scheduler's objects. The port has no
// call to load or free a library, so there is no owner for one.
//
// Handles that outlive a scope on purpose (the open-file table, the logged-on user's token,
// the named mutexes held for the run) stay in their tables and are closed there.
#pragma once

#include <utility>

#include "platform/Port.h"

namespace qoz {

// HKEY_CLASSES_ROOT and the other predefined roots: 0x80000000 and the values just above it.
// They are not opened by this process and are never closed.
inline bool IsPredefinedRegKey(port::RegKey key) {
  return (key & ~port::RegKey{0xFF}) == port::kHkeyClassesRoot;
}

// A handle of type Closer::Value, closed through a port interface of type Closer::Interface.
// The closer states which values it owns (Owns) and how it closes them (Close); the result
// of the close is ignored, as there is nothing left to do when it fails.
template <class Closer>
class ScopedPortHandle {
 public:
  using Interface = typename Closer::Interface;
  using Value = typename Closer::Value;

  ScopedPortHandle(Interface& port, Value value) : port_(&port), value_(value) {}
  ~ScopedPortHandle() { reset(); }

  ScopedPortHandle(const ScopedPortHandle&) = delete;
  ScopedPortHandle& operator=(const ScopedPortHandle&) = delete;
  ScopedPortHandle(ScopedPortHandle&& other) noexcept
      : port_(other.port_), value_(other.release()) {}
  ScopedPortHandle& operator=(ScopedPortHandle&& other) noexcept {
    if (this != &other) {
      reset(other.release());
      port_ = other.port_;
    }
    return *this;
  }

  Value get() const { return value_; }
  // Gives the handle up without closing it; the owner is then empty.
  Value release() { return std::exchange(value_, Value{}); }
  // Closes the handle held, if it is owned, and holds `value` instead.
  void reset(Value value = Value{}) {
    const Value old = std::exchange(value_, value);
    if (Closer::Owns(old)) Closer::Close(*port_, old);
  }
  // Whether a handle is held (a predefined registry root counts: it is usable, just not owned).
  bool ok() const { return value_ != Value{}; }
  explicit operator bool() const { return ok(); }

 private:
  Interface* port_;
  Value value_;
};

struct KernelHandleCloser {
  using Interface = port::System;
  using Value = Handle;
  static bool Owns(Value handle) { return handle != 0; }
  static void Close(Interface& system, Value handle) { (void)system.CloseHandle(handle); }
};

struct FindHandleCloser {
  using Interface = port::FileSystem;
  using Value = Handle;
  static bool Owns(Value search) { return search != 0; }
  static void Close(Interface& files, Value search) { (void)files.FindClose(search); }
};

struct RegKeyCloser {
  using Interface = port::Registry;
  using Value = port::RegKey;
  static bool Owns(Value key) { return key != 0 && !IsPredefinedRegKey(key); }
  static void Close(Interface& registry, Value key) { (void)registry.RegCloseKey(key); }
};

struct LibraryCloser {
  using Interface = port::Libraries;
  using Value = port::LibraryHandle;
  static bool Owns(Value library) { return library != 0; }
  static void Close(Interface& libraries, Value library) { (void)libraries.FreeLibrary(library); }
};

struct TaskObjectCloser {
  using Interface = port::TaskScheduler;
  using Value = port::TaskObject;
  static bool Owns(Value object) { return object != 0; }
  static void Close(Interface& tasks, Value object) { tasks.Release(object); }
};

// A file, process, token or thread handle, closed with System::CloseHandle.
using ScopedHandle = ScopedPortHandle<KernelHandleCloser>;
// A FindFirstFileW search, closed with FileSystem::FindClose.
using ScopedFindHandle = ScopedPortHandle<FindHandleCloser>;
// A registry key, closed with Registry::RegCloseKey unless it is a predefined root.
using ScopedRegKey = ScopedPortHandle<RegKeyCloser>;
// A library loaded into the process, freed with Libraries::FreeLibrary.
using ScopedLibrary = ScopedPortHandle<LibraryCloser>;
// A Task Scheduler object, released with TaskScheduler::Release.
using ScopedTaskObject = ScopedPortHandle<TaskObjectCloser>;

}  // namespace qoz
