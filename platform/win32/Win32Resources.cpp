/*
 * Copies a resource out of the running executable into a byte vector. A numbered ResourceId
 * becomes an integer resource pointer and a named one becomes a wide string. FindResourceW locates
 * the resource, LoadResource and LockResource map it, and SizeofResource bounds the copy. Each
 * failed step becomes a Failure carrying the Windows error.
 */
#include "platform/win32/Win32Resources.h"

#include "platform/win32/WindowsHeaders.h"

namespace qoz::win32 {
namespace {

const wchar_t* ResourcePointer(const port::ResourceId& id) {
  return id.IsNumber() ? MAKEINTRESOURCEW(id.number) : Wide(id.text);
}

}  // namespace

Result<std::vector<std::uint8_t>> Win32Resources::LoadModuleResource(const port::ResourceId& type,
                                                                     const port::ResourceId& name) {
  using R = Result<std::vector<std::uint8_t>>;
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, ResourcePointer(name), ResourcePointer(type));
  if (found == nullptr) return R::Failure(::GetLastError());
  HGLOBAL loaded = ::LoadResource(module, found);
  if (loaded == nullptr) return R::Failure(::GetLastError());
  const auto* data = static_cast<const std::uint8_t*>(::LockResource(loaded));
  const DWORD size = ::SizeofResource(module, found);
  // A null pointer or a zero size fails even when no last error is set, as
  // ERROR_RESOURCE_DATA_NOT_FOUND, so an empty resource never becomes an empty Success.
  if (data == nullptr || size == 0) {
    const DWORD error = ::GetLastError();
    return R::Failure(error != 0 ? error : ERROR_RESOURCE_DATA_NOT_FOUND);
  }
  return R::Success(std::vector<std::uint8_t>(data, data + size));
}

}  // namespace qoz::win32
