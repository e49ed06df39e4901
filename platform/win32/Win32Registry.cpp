/*
 * Forwards registry calls to the Windows API, turning port::RegKey values into HKEY and LONG
 * statuses into Status or Result failure codes. Each create, open, open-current-user and delete-ex
 * call passes its access mask through ProgramView. In the 64-bit build, a mask without a WOW64
 * flag therefore gets KEY_WOW64_32KEY and sees what the 32-bit build would see. RegDeleteKeyExW is
 * looked up in advapi32 at first use, so its absence only fails that call. Keys returned by the
 * create and open calls are the caller's to close with RegCloseKey.
 */
#include "platform/win32/Win32Registry.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {
namespace {

HKEY K(port::RegKey key) { return reinterpret_cast<HKEY>(key); }

Status FromLong(LONG status) {
  return status == ERROR_SUCCESS ? Status::Success()
                                 : Status::Failure(static_cast<std::uint32_t>(status));
}

// The view of the 32-bit program: the 64-bit build names it, the 32-bit build has it anyway.
REGSAM ProgramView(std::uint32_t access) {
#ifdef _WIN64
  // E.g. KEY_READ alone becomes KEY_READ | KEY_WOW64_32KEY, while a mask already holding
  // KEY_WOW64_64KEY is left as it is. A caller can still reach the 64-bit view by asking for it.
  if ((access & (KEY_WOW64_64KEY | KEY_WOW64_32KEY)) == 0) access |= KEY_WOW64_32KEY;
#endif
  return access;
}

// RegDeleteKeyExW arrived with Vista and the 64-bit XP.
using DeleteKeyEx = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
DeleteKeyEx DeleteKeyExFunction() {
  // Resolved once per process. Where advapi32 lacks it, the null is kept and each delete-ex call
  // fails with ERROR_PROC_NOT_FOUND.
  static const auto fn = SystemFunction<DeleteKeyEx>(L"advapi32.dll", "RegDeleteKeyExW");
  return fn;
}

}  // namespace

Result<port::RegKey> Win32Registry::RegCreateKeyExW(port::RegKey parent,
                                                    const std::u16string& subKey,
                                                    std::uint32_t options, std::uint32_t access) {
  HKEY key = nullptr;
  // No class, security attributes or disposition are passed or asked for, so the caller cannot
  // tell a created key from one that already existed.
  const LONG status = ::RegCreateKeyExW(K(parent), Wide(subKey), 0, nullptr, options,
                                        ProgramView(access), nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS)
    return Result<port::RegKey>::Failure(static_cast<std::uint32_t>(status));
  return Result<port::RegKey>::Success(reinterpret_cast<port::RegKey>(key));
}

Result<port::RegKey> Win32Registry::RegOpenKeyExW(port::RegKey parent, const std::u16string& subKey,
                                                  std::uint32_t options, std::uint32_t access) {
  HKEY key = nullptr;
  const LONG status = ::RegOpenKeyExW(K(parent), Wide(subKey), options, ProgramView(access), &key);
  if (status != ERROR_SUCCESS)
    return Result<port::RegKey>::Failure(static_cast<std::uint32_t>(status));
  return Result<port::RegKey>::Success(reinterpret_cast<port::RegKey>(key));
}

Result<port::RegKey> Win32Registry::RegOpenCurrentUser(std::uint32_t access) {
  HKEY key = nullptr;
  // Windows opens the root of the user the calling thread is impersonating, if any, else the
  // process user's.
  const LONG status = ::RegOpenCurrentUser(ProgramView(access), &key);
  if (status != ERROR_SUCCESS)
    return Result<port::RegKey>::Failure(static_cast<std::uint32_t>(status));
  return Result<port::RegKey>::Success(reinterpret_cast<port::RegKey>(key));
}

Result<port::RegValue> Win32Registry::RegQueryValueExW(port::RegKey key,
                                                       const std::u16string& valueName,
                                                       std::uint32_t bufferSize) {
  port::RegValue value;
  DWORD type = 0;
  // A bufferSize of zero makes a size query: the data pointer is null, so Windows reports only the
  // type and needed size. For example, a 10-byte string queried with 4 bytes gives ERROR_MORE_DATA
  // and size 10, and the caller can retry with 10.
  DWORD size = bufferSize;
  value.data.resize(bufferSize);
  const LONG status = ::RegQueryValueExW(K(key), Wide(valueName), nullptr, &type,
                                         bufferSize == 0 ? nullptr : value.data.data(), &size);
  value.type = type;
  value.size = size;
  // On success the data is cut to the bytes written, e.g. a 512-byte buffer holding a DWORD ends
  // at 4 bytes.
  if (status == ERROR_SUCCESS && bufferSize != 0) value.data.resize(size);
  if (bufferSize == 0) value.data.clear();
  // Value and status travel together even on failure, so the caller sees the needed size alongside
  // ERROR_MORE_DATA and must check the status itself.
  return {value, static_cast<std::uint32_t>(status)};
}

Status Win32Registry::RegSetValueExW(port::RegKey key, const std::u16string& valueName,
                                     std::uint32_t type, const std::vector<std::uint8_t>& data) {
  return FromLong(::RegSetValueExW(K(key), Wide(valueName), 0, type, data.data(),
                                   static_cast<DWORD>(data.size())));
}

Status Win32Registry::RegDeleteValueW(port::RegKey key, const std::u16string& valueName) {
  return FromLong(::RegDeleteValueW(K(key), Wide(valueName)));
}

// Windows deletes only a key that has no subkeys.
Status Win32Registry::RegDeleteKeyW(port::RegKey parent, const std::u16string& subKey) {
#ifdef _WIN64
  // The 32-bit program's RegDeleteKeyW works in its own view, whatever view the parent was
  // opened in.
  return RegDeleteKeyExW(parent, subKey, KEY_WOW64_32KEY);
#else
  // The 32-bit build already works in its own view, so it needs no look-up and also runs where
  // RegDeleteKeyExW is absent.
  return FromLong(::RegDeleteKeyW(K(parent), Wide(subKey)));
#endif
}

Status Win32Registry::RegDeleteKeyExW(port::RegKey parent, const std::u16string& subKey,
                                      std::uint32_t access) {
  const auto fn = DeleteKeyExFunction();
  if (fn == nullptr) return Status::Failure(ERROR_PROC_NOT_FOUND);
  // The last argument is the reserved zero.
  return FromLong(fn(K(parent), Wide(subKey), ProgramView(access), 0));
}

Result<std::u16string> Win32Registry::RegEnumKeyExW(port::RegKey key, std::uint32_t index) {
  // 256 covers the 255-character limit on key names plus the null. The length comes back in
  // characters without the null.
  wchar_t name[256];
  DWORD length = 256;
  const LONG status =
      ::RegEnumKeyExW(K(key), index, name, &length, nullptr, nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS)
    return Result<std::u16string>::Failure(static_cast<std::uint32_t>(status));
  return Result<std::u16string>::Success(FromWide(name, length));
}

Result<std::u16string> Win32Registry::RegEnumValueW(port::RegKey key, std::uint32_t index) {
  // 16384 covers the 16383-character limit on value names plus the null.
  std::vector<wchar_t> name(16384);
  DWORD length = static_cast<DWORD>(name.size());
  const LONG status =
      ::RegEnumValueW(K(key), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS)
    return Result<std::u16string>::Failure(static_cast<std::uint32_t>(status));
  return Result<std::u16string>::Success(FromWide(name.data(), length));
}

Status Win32Registry::RegCloseKey(port::RegKey key) { return FromLong(::RegCloseKey(K(key))); }

}  // namespace qoz::win32
