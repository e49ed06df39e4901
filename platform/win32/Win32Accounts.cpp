// port::Accounts over secur32 (GetUserNameExW), shell32 (IsUserAnAdmin by ordinal), the WMI
// scripting objects (the console user) and netapi32 (an account's privilege level).
#include "platform/win32/Win32Accounts.h"

#include <vector>

#include "platform/win32/Win32Handles.h"
#include "platform/win32/WindowsHeaders.h"
// clang-format off
#include <objbase.h>
#include <oleauto.h>
#include <wbemdisp.h>
#define SECURITY_WIN32
#include <security.h>
#include <lm.h>
// clang-format on

namespace qoz::win32 {

namespace {

// A BSTR freed when it goes out of scope.
class Bstr {
 public:
  // SysAllocString copies the text, and the destructor frees that copy.
  explicit Bstr(const wchar_t* text) : b_(::SysAllocString(text)) {}
  ~Bstr() { ::SysFreeString(b_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return b_; }

 private:
  BSTR b_;
};

// A VARIANT cleared when it goes out of scope.
struct Variant {
  VARIANT v;
  // VariantInit gives VT_EMPTY, so the destructor's VariantClear also has a defined value when the
  // variant was never filled.
  Variant() { ::VariantInit(&v); }
  ~Variant() { ::VariantClear(&v); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

using UserNames = std::vector<std::optional<std::u16string>>;

// Carries the HRESULT's bits as the failure code, so COM errors reach the caller unchanged.
Result<UserNames> ComFailure(HRESULT hr) {
  return Result<UserNames>::Failure(static_cast<std::uint32_t>(hr));
}

}  // namespace

Result<std::u16string> Win32Accounts::GetUserNameExW(int format, std::uint32_t bufferChars) {
  // One character more than the caller's size leaves room for the terminating NUL, while the API
  // is told bufferChars. A name that does not fit fails with the system's error.
  std::vector<wchar_t> buffer(bufferChars + 1, L'\0');
  ULONG size = bufferChars;
  if (!::GetUserNameExW(static_cast<EXTENDED_NAME_FORMAT>(format), buffer.data(), &size))
    return Result<std::u16string>::Failure(::GetLastError());
  // On success `size` is the length without the terminating NUL.
  return Result<std::u16string>::Success(FromWide(buffer.data(), size));
}

Result<bool> Win32Accounts::IsUserAnAdmin() {
  using IsUserAnAdminFunction = BOOL(WINAPI*)();
  // The library is freed when the function returns, after the call through the pointer.
  const UniqueLibrary shell32(::LoadLibraryW(L"shell32.dll"));
  if (!shell32) return Result<bool>::Failure(::GetLastError());
  // Exported by ordinal 680 only on the releases that have it.
  const auto function = reinterpret_cast<IsUserAnAdminFunction>(
      reinterpret_cast<void*>(::GetProcAddress(shell32.get(), MAKEINTRESOURCEA(680))));
  if (function == nullptr) return Result<bool>::Failure(ERROR_PROC_NOT_FOUND);
  return Result<bool>::Success(function() != FALSE);
}

Result<UserNames> Win32Accounts::QueryComputerSystemUserNames() {
  const ComApartment apartment;
  // Without a usable COM apartment the query cannot start, so the apartment's HRESULT is returned.
  if (!apartment.usable()) return ComFailure(apartment.result());
  ComPtr<ISWbemServices> services;
  HRESULT hr = ::CoGetObject(L"winmgmts:{impersonationLevel=impersonate}!\\\\.\\root\\cimv2",
                             nullptr, IID_ISWbemServices, services.outVoid());
  if (FAILED(hr)) return ComFailure(hr);
  const Bstr query(L"Select * from Win32_ComputerSystem");
  const Bstr language(L"WQL");
  ComPtr<ISWbemObjectSet> objects;
  // wbemFlagReturnImmediately lets the call return before all results are in; enumeration then
  // waits for each one.
  hr = services->ExecQuery(query.get(), language.get(), wbemFlagReturnImmediately, nullptr,
                           objects.out());
  if (FAILED(hr)) return ComFailure(hr);
  ComPtr<IUnknown> enumeration;
  hr = objects->get__NewEnum(enumeration.out());
  if (FAILED(hr)) return ComFailure(hr);
  ComPtr<IEnumVARIANT> items;
  hr = enumeration->QueryInterface(IID_IEnumVARIANT, items.outVoid());
  if (FAILED(hr)) return ComFailure(hr);
  const Bstr propertyName(L"UserName");
  UserNames names;
  // There is one entry per returned Win32_ComputerSystem object, and any failure part way discards
  // the names gathered so far.
  for (;;) {
    // Declared inside the loop so that each item's VARIANT is cleared before the next call to
    // Next.
    Variant item;
    ULONG fetched = 0;
    hr = items->Next(1, &item.v, &fetched);
    if (FAILED(hr)) return ComFailure(hr);
    // Next returns S_FALSE when no item is left, which ends the loop.
    if (hr != S_OK || fetched == 0) break;
    // Each enumerated item must be an object; anything else fails the whole query as E_UNEXPECTED.
    if (item.v.vt != VT_DISPATCH || item.v.pdispVal == nullptr) return ComFailure(E_UNEXPECTED);
    ComPtr<ISWbemObject> object;
    hr = item.v.pdispVal->QueryInterface(IID_ISWbemObject, object.outVoid());
    if (FAILED(hr)) return ComFailure(hr);
    ComPtr<ISWbemPropertySet> properties;
    hr = object->get_Properties_(properties.out());
    if (FAILED(hr)) return ComFailure(hr);
    ComPtr<ISWbemProperty> property;
    hr = properties->Item(propertyName.get(), 0, property.out());
    if (FAILED(hr)) return ComFailure(hr);
    Variant value;
    hr = property->get_Value(&value.v);
    if (FAILED(hr)) return ComFailure(hr);
    // A null or empty UserName becomes an empty optional rather than an empty string.
    if (value.v.vt == VT_NULL || value.v.vt == VT_EMPTY) {
      names.push_back(std::nullopt);
    } else if (value.v.vt == VT_BSTR) {
      // SysStringLen gives the length, so the copy does not depend on a terminating NUL.
      names.push_back(FromWide(value.v.bstrVal, ::SysStringLen(value.v.bstrVal)));
    } else {
      return ComFailure(DISP_E_TYPEMISMATCH);
    }
  }
  return Result<UserNames>::Success(std::move(names));
}

Result<std::uint32_t> Win32Accounts::NetUserGetInfoPrivilege(const std::u16string& server,
                                                             const std::u16string& user) {
  LPBYTE buffer = nullptr;
  // Level 2 fills a USER_INFO_2, whose usri2_priv field is the privilege level.
  const NET_API_STATUS status = ::NetUserGetInfo(Wide(server), Wide(user), 2, &buffer);
  if (status != NERR_Success) {
    // The buffer is freed on failure too, in case the call allocated one before failing.
    if (buffer != nullptr) ::NetApiBufferFree(buffer);
    return Result<std::uint32_t>::Failure(status);
  }
  // The privilege is copied out before the buffer is freed.
  const std::uint32_t privilege = reinterpret_cast<const USER_INFO_2*>(buffer)->usri2_priv;
  ::NetApiBufferFree(buffer);
  return Result<std::uint32_t>::Success(privilege);
}

}  // namespace qoz::win32
