/*
 * Puts a copy or a prepared file in a target's place with a single replacing rename. CopyIntoPlace
 * writes the source to a sibling waiting name, renames that over the target, and removes the
 * waiting file on any failure. PutInPlaceKeepingSecurity first gives the replacement the target's
 * owner and access list, renames it, and then lets an unprotected list inherit again. Both learn
 * of rename failures through run.files.LastSystemError, which ReplaceFileInOneStep sets.
 */
#include "files/CopyIntoPlace.h"

#include <vector>

#include "files/FileError.h"
#include "files/FileOperations.h"
#include "files/LongPaths.h"

namespace qoz {
namespace {

// Owner and access list are read together, so one read serves both the owner comparison and the
// list comparison.
constexpr std::uint32_t kOwnerAndList =
    port::kOwnerSecurityInformation | port::kDaclSecurityInformation;

// The entries a list has of its own, or every entry as its own.
port::SecurityDescriptor ListEntries(const port::SecurityDescriptor& descriptor, bool inherited) {
  // With inherited true every entry is kept and loses its inherited flag, so all of them become
  // explicit; with false only the explicit entries stay. Owner and protection flag are carried
  // over, and a descriptor with no list gives one with no list.
  port::SecurityDescriptor entries;
  entries.owner = descriptor.owner;
  entries.daclProtected = descriptor.daclProtected;
  if (!descriptor.dacl) return entries;
  entries.dacl = std::vector<port::Ace>();
  for (port::Ace ace : *descriptor.dacl) {
    if (ace.Inherited() && !inherited) continue;
    ace.flags = static_cast<std::uint8_t>(ace.flags & ~port::kInheritedAce);
    entries.dacl->push_back(ace);
  }
  return entries;
}

}  // namespace

// The waiting copy lies in the target's own folder, so the final rename never leaves that folder's
// volume.
std::u16string WaitingNameBeside(const std::u16string& target) { return target + u".qozrestore"; }

void CopyIntoPlace(RunContext& run, const std::u16string& source, const std::u16string& target) {
  const std::u16string waiting = WaitingNameBeside(target);
  try {
    // A copy that did not raise is whole, also when it replaced a waiting copy left by a run
    // that was cut short (BestFileCopy then answers false).
    (void)BestFileCopy(run, source, waiting);
  } catch (const FileError&) {
    (void)UniRemoveFile(run, waiting);
    // The partial waiting copy is removed before the copy's own error is passed on.
    throw;
  }
  if (ReplaceFileInOneStep(run, waiting, target)) return;
  // The rename's error is read before the removal, since a failed removal overwrites
  // LastSystemError.
  const std::uint32_t error = run.files.LastSystemError;
  (void)UniRemoveFile(run, waiting);
  RaiseSystemError(error, kMapSharingAsDenied, u"CopyIntoPlace", u"MoveFileExW error ");
}

bool PutInPlaceKeepingSecurity(RunContext& run, const std::u16string& replacement,
                               const std::u16string& target) {
  port::Security& security = run.port.security;
  const std::u16string targetPath = LongPathForm(run.files, target, kLongPathThreshold);
  const std::u16string replacementPath = LongPathForm(run.files, replacement, kLongPathThreshold);
  const auto wanted =
      security.GetNamedSecurityInfoW(targetPath, port::kSeFileObject, kOwnerAndList);
  // The replacement is read only when the target could be; otherwise `has` carries the target's
  // failure, so one check covers both reads.
  const auto has = wanted.ok() ? security.GetNamedSecurityInfoW(replacementPath,
                                                                port::kSeFileObject, kOwnerAndList)
                               : wanted;
  if (!has.ok()) {
    run.files.LastSystemError = has.error;
    return false;
  }
  // Lists are compared as whole values together with their protection flag; any difference in
  // entries, order or flags counts as different.
  const bool sameList =
      has.value.dacl == wanted.value.dacl && has.value.daclProtected == wanted.value.daclProtected;
  if (!sameList) {
    // The replacement gets every target entry as an explicit one with the list protected, so
    // nothing inherited from its current folder applies while it moves.
    const Status given = security.SetNamedSecurityInfoW(
        replacementPath, port::kSeFileObject,
        port::kDaclSecurityInformation | port::kProtectedDaclSecurityInformation,
        ListEntries(wanted.value, true));
    if (!given.ok()) {
      run.files.LastSystemError = given.error;
      return false;
    }
  }
  // Only an account that holds the right to restore files may give a file to another owner.
  if (has.value.owner != wanted.value.owner)
    (void)security.SetNamedSecurityInfoW(replacementPath, port::kSeFileObject,
                                         port::kOwnerSecurityInformation, wanted.value);
  // A failure to give the owner does not stop the move; only the rename decides the result.
  if (!ReplaceFileInOneStep(run, replacement, target)) return false;
  // Once in place, an unprotected target's list is cut back to its explicit entries with
  // protection off, so it inherits from the folder again. A protected target keeps the full
  // explicit list. A failure here is ignored because the file is already in place.
  if (!sameList && !wanted.value.daclProtected)
    (void)security.SetNamedSecurityInfoW(
        targetPath, port::kSeFileObject,
        port::kDaclSecurityInformation | port::kUnprotectedDaclSecurityInformation,
        ListEntries(wanted.value, false));
  return true;
}

}  // namespace qoz
