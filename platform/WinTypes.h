// Plain types shared by every port interface: handles, the Windows error codes the
// system looks at, and the result shapes that carry them.
//
// Port calls report failure the way Windows does, with the Windows error code. They never
// throw. A result's value is meaningful only when the call succeeded, unless the call's
// documentation says otherwise (CreateMutexA reports ERROR_ALREADY_EXISTS beside a valid
// handle, as Windows does).
#pragma once

#include <cstdint>
#include <string>

namespace qoz {

// A kernel object handle (mutex, file, process, token, ...). 0 is the null handle.
using Handle = std::uintptr_t;
// A window handle. 0 is no window.
using WindowHandle = std::uintptr_t;
// An icon handle. 0 is no icon.
using IconHandle = std::uintptr_t;

// The Windows error codes this system distinguishes, by their Windows names.
namespace winerr {
inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kInvalidFunction = 1;
inline constexpr std::uint32_t kFileNotFound = 2;
inline constexpr std::uint32_t kPathNotFound = 3;
inline constexpr std::uint32_t kAccessDenied = 5;
inline constexpr std::uint32_t kInvalidHandle = 6;
inline constexpr std::uint32_t kNotEnoughMemory = 8;
inline constexpr std::uint32_t kGenFailure = 31;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kCallNotImplemented = 120;
inline constexpr std::uint32_t kInsufficientBuffer = 122;
inline constexpr std::uint32_t kInvalidName = 123;
inline constexpr std::uint32_t kModNotFound = 126;
inline constexpr std::uint32_t kProcNotFound = 127;
inline constexpr std::uint32_t kAlreadyExists = 183;
inline constexpr std::uint32_t kBadExeFormat = 193;
inline constexpr std::uint32_t kEnvvarNotFound = 203;
inline constexpr std::uint32_t kDirectory = 267;
inline constexpr std::uint32_t kNotOwner = 288;
inline constexpr std::uint32_t kPartialCopy = 299;
inline constexpr std::uint32_t kNoAssociation = 1155;
inline constexpr std::uint32_t kCancelled = 1223;
inline constexpr std::uint32_t kNotAllAssigned = 1300;
inline constexpr std::uint32_t kPrivilegeNotHeld = 1314;
inline constexpr std::uint32_t kBadTokenType = 1349;
inline constexpr std::uint32_t kInvalidWindowHandle = 1400;
inline constexpr std::uint32_t kControlIdNotFound = 1421;
inline constexpr std::uint32_t kResourceDataNotFound = 1812;
inline constexpr std::uint32_t kResourceTypeNotFound = 1813;
inline constexpr std::uint32_t kResourceNameNotFound = 1814;
inline constexpr std::uint32_t kNotConnected = 2250;
}  // namespace winerr

// The outcome of a call that gives nothing back but success or a Windows error.
struct [[nodiscard]] Status {
  std::uint32_t error = winerr::kSuccess;  // the Windows error code; 0 on success

  bool ok() const { return error == winerr::kSuccess; }
  static Status Success() { return {}; }
  static Status Failure(std::uint32_t code) { return {code}; }
};

// The outcome of a call that gives back a value: the value is valid when ok().
template <class T>
struct [[nodiscard]] Result {
  T value{};                               // valid only when ok()
  std::uint32_t error = winerr::kSuccess;  // the Windows error code; 0 on success

  bool ok() const { return error == winerr::kSuccess; }
  static Result Success(T v) { return {std::move(v), winerr::kSuccess}; }
  static Result Failure(std::uint32_t code) { return {T{}, code}; }
};

// A rectangle in screen pixels, as RECT.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PixelRect&) const = default;
};

}  // namespace qoz
