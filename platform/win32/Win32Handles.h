// Owners for the Windows handles the Windows port opens and closes within one call: kernel
// handles (CloseHandle), searches (FindClose), registry keys (RegCloseKey, never a predefined
// root), libraries (FreeLibrary), COM interface pointers (Release), BSTRs (SysFreeString),
// VARIANTs (VariantClear), SAFEARRAYs (SafeArrayDestroy) and the thread's COM apartment
// (CoInitializeEx paired with CoUninitialize). A handle the port hands to the system above it
// stays a raw value: the system closes it through the port.
#pragma once

#include <utility>

#include "platform/win32/WindowsHeaders.h"
// clang-format off
#include <objbase.h>
#include <oleauto.h>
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

struct SafeArrayTraits {
  using Value = SAFEARRAY*;
  static SAFEARRAY* Empty() { return nullptr; }
  static bool Valid(SAFEARRAY* array) { return array != nullptr; }
  static void Close(SAFEARRAY* array) { ::SafeArrayDestroy(array); }
};

using UniqueKernelHandle = UniqueHandle<KernelHandleTraits>;
using UniqueFindHandle = UniqueHandle<FindHandleTraits>;
using UniqueRegKey = UniqueHandle<RegKeyTraits>;
using UniqueLibrary = UniqueHandle<LibraryTraits>;
using UniqueSafeArray = UniqueHandle<SafeArrayTraits>;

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
  // Gives the reference away.
  Interface* release() { return std::exchange(p_, nullptr); }
  void reset() {
    if (Interface* p = std::exchange(p_, nullptr)) p->Release();
  }

 private:
  Interface* p_ = nullptr;
};

// A BSTR, freed when it goes out of scope (SysFreeString takes a null one too).
class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(const wchar_t* text) : b_(::SysAllocString(text)) {}
  ~UniqueBstr() { ::SysFreeString(b_); }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;

  BSTR get() const { return b_; }
  // For a call that hands out a BSTR; whatever was held is freed first.
  BSTR* out() {
    ::SysFreeString(std::exchange(b_, nullptr));
    return &b_;
  }
  // Gives the BSTR away (to a VARIANT that frees it).
  BSTR release() { return std::exchange(b_, nullptr); }

 private:
  BSTR b_ = nullptr;
};

// A VARIANT, cleared (with what it owns) when it goes out of scope.
class UniqueVariant {
 public:
  UniqueVariant() { ::VariantInit(&v_); }
  ~UniqueVariant() { ::VariantClear(&v_); }
  UniqueVariant(const UniqueVariant&) = delete;
  UniqueVariant& operator=(const UniqueVariant&) = delete;

  VARIANT& get() { return v_; }
  const VARIANT& get() const { return v_; }
  // For a call that hands out a VARIANT; whatever was held is cleared first.
  VARIANT* out() {
    ::VariantClear(&v_);
    return &v_;
  }

 private:
  VARIANT v_;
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
