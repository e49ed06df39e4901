/*
 * Turns Windows error codes into the file layer's error numbers and raises them. MapSystemError
 * first checks the codes mapped for every caller, then the codes the caller's mapping flags allow.
 * RaiseSystemError throws a mapped number on its own; for kFileErrorOther it also gives a source
 * and a description.
 */
#include "files/FileError.h"

#include "base/Text.h"

namespace qoz {

std::uint32_t MapSystemError(std::uint32_t code, std::uint32_t mapping) {
  switch (code) {
    case 2:
    case 3:
    case 20:
    case 53:
    case 110:
    case 123:
      return kFileErrorNotFound;
    case 5:
    case 12:
    case 19:
    case 29:
    case 65:
      return kFileErrorPermissionDenied;
    case 267:
      // Code 267 is mapped only when the caller passes this flag; otherwise it falls through to
      // kFileErrorOther, as each flagged case does.
      if (mapping & kMapDirectoryAsNotFound) return kFileErrorNotFound;
      break;
    case 32:
    case 74:
      if (mapping & kMapSharingAsDenied) return kFileErrorPermissionDenied;
      break;
    case 116:
    case 120:
      if (mapping & kMapShellDenied) return kFileErrorPermissionDenied;
      break;
    case 183:
      if (mapping & kMapExistsAsExists) return kFileErrorAlreadyExists;
      break;
    default:
      break;
  }
  return kFileErrorOther;
}

void RaiseSystemError(std::uint32_t code, std::uint32_t mapping, const std::u16string& source,
                      const std::u16string& descriptionPrefix) {
  const std::uint32_t number = MapSystemError(code, mapping);
  if (number != kFileErrorOther) throw FileError(number);
  // An unmapped code 999 with the prefix "UniCreateFolder error " gives the description
  // "UniCreateFolder error 999".
  throw FileError(number, source, descriptionPrefix + FromUtf8(std::to_string(code)));
}

}  // namespace qoz
