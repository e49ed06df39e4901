// Owners for the Windows handles the Windows port opens and closes within one call: kernel
// handles (CloseHandle), searches (FindClose), registry keys (RegCloseKey, never a predefined
// root), libraries (FreeLibrary), COM interface pointers (Release) and the thread's COM
// apartment (CoInitializeEx paired with CoUninitialize). A handle the port hands to the
// system above it stays a raw value: the system closes it through the port.
#pragma once

#include <utility>

#include "platform/win32/WindowsHeaders.h"
// clang-format off
#include <objbase.h>
// clang-format on

namespace qoz::win32 {

// A handle closed by Traits::Close when the owner goes out of scope. Traits::Valid tells a
// handle the owner must close from the values the API reports failure with.
template <class Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  UniqueHandle() = default;
  explicit UniqueHandle(Value value) : value_(value) {}
  ~UniqueHandle() { reset(); }

  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  Value get() const { return value_; }
  // For an API that writes the handle into its last argument; whatever was held is closed.
  Value* out() {
    reset();
    return &value_;
  }
  Value release() { return std::exchange(value_, Traits::Empty()); }
  void reset(Value value = Traits::Empty()) {
    const Value old = std::exchange(value_, value);
    if (Traits::Valid(old)) Traits::Close(old);
  }
  bool ok() const { return Traits::Valid(value_); }
  explicit operator bool() const { return ok(); }

 private:
  Value value_ = Traits::Empty();
};

// Kernel objects. Some calls fail with NULL (OpenProcess), others with INVALID_HANDLE_VALUE
// (CreateFileW, CreateToolhelp32Snapshot); neither is closed.
struct KernelHandleTraits {
  using Value = HANDLE;
  static HANDLE Empty() { return nullptr; }
  static bool Valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { ::CloseHandle(handle); }
};

struct FindHandleTraits {
  using Value = HANDLE;
  static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
  static bool Valid(HANDLE search) { return search != nullptr && search != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE search) { ::FindClose(search); }
};

// The predefined roots are not opened by the process and are never closed.
inline bool IsPredefinedKey(HKEY key) {
  for (HKEY root :
       {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_PERFORMANCE_DATA,
        HKEY_PERFORMANCE_TEXT, HKEY_PERFORMANCE_NLSTEXT, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA})
    if (key == root) return true;
  return false;
}

struct RegKeyTraits {
  using Value = HKEY;
  static HKEY Empty() { return nullptr; }
  static bool Valid(HKEY key) { return key != nullptr && !IsPredefinedKey(key); }
  static void Close(HKEY key) { ::RegCloseKey(key); }
};

struct LibraryTraits {
  using Value = HMODULE;
  static HMODULE Empty() { return nullptr; }
  static bool Valid(HMODULE module) { return module != nullptr; }
  static void Close(HMODULE module) { ::FreeLibrary(module); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;
using UniqueRegKey = UniqueHandle<RegKeyTraits>;
using UniqueLibrary = UniqueHandle<LibraryTraits>;

// A COM interface pointer, released when it goes out of scope.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }

  Interface* get() const { return p_; }
  Interface* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For a call that hands out an interface; whatever was held is released first.
  Interface** out() {
    reset();
    return &p_;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }
  void reset() {
    if (Interface* p = std::exchange(p_, nullptr)) p->Release();
  }

 private:
  Interface* p_ = nullptr;
};

// COM for the calling thread while the owner lives. CoUninitialize is called only when
// CoInitializeEx succeeded (S_OK or S_FALSE); a thread that already has another apartment
// (RPC_E_CHANGED_MODE) can still use COM, and is left as it was.
class ComApartment {
 public:
  ComApartment() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

}  // namespace qoz::win32
