// The numbered file errors of the file layer: the numbers, the error a failing operation
// raises, and the mapping of Windows error codes onto them.
//
// A failing file operation raises FileError; callers that ignore failures catch it and go on
// with their next step. Numbers: 53 file or path not found, 57 device input/output error,
// 58 file already exists, 70 permission denied, 75 path/file access error, and 0x80040201
// for any other Windows error, with a source naming the operation and a description that
// ends in the Windows error code.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace qoz {

inline constexpr std::uint32_t kFileErrorNotFound = 53;
inline constexpr std::uint32_t kFileErrorDeviceIo = 57;
inline constexpr std::uint32_t kFileErrorAlreadyExists = 58;
inline constexpr std::uint32_t kFileErrorPermissionDenied = 70;
inline constexpr std::uint32_t kFileErrorAccess = 75;
inline constexpr std::uint32_t kFileErrorBadFileNumber = 52;
inline constexpr std::uint32_t kFileErrorOther = 0x80040201;

struct FileError : std::exception {
  FileError(std::uint32_t number, std::u16string source = {}, std::u16string description = {})
      : Number(number), Source(std::move(source)), Description(std::move(description)) {}
  const char* what() const noexcept override { return "file error"; }

  std::uint32_t Number;        // one of the numbers above
  std::u16string Source;       // the operation, for kFileErrorOther
  std::u16string Description;  // its error text and the Windows error code, for kFileErrorOther
};

// Which Windows codes an operation maps beyond the common ones (2, 3, 20, 53, 110, 123 to 53;
// 5, 12, 19, 29, 65 to 70).
enum ErrorMapping : std::uint32_t {
  kMapCommon = 0,
  kMapDirectoryAsNotFound = 1,  // 267 to 53 (RmDir, MkDir)
  kMapSharingAsDenied = 2,      // 32, 74 to 70 (NameU)
  kMapShellDenied = 4,          // 116, 120 to 70 (NameU on short paths)
  kMapExistsAsExists = 8,       // 183 to 58
};

// The file error number for a Windows error code; kFileErrorOther when the mapping has none.
std::uint32_t MapSystemError(std::uint32_t code, std::uint32_t mapping);

// Raises the mapped error of a Windows code; an unmapped code raises kFileErrorOther with
// `source` and `descriptionPrefix` followed by the code in decimal.
[[noreturn]] void RaiseSystemError(std::uint32_t code, std::uint32_t mapping,
                                   const std::u16string& source,
                                   const std::u16string& descriptionPrefix);

}  // namespace qoz
