// A run of deletions that pins the folder it deletes in.
//
// A file deleted by itself is opened, checked and deleted through its own handle
// (files/DeleteThroughHandle.cpp): five calls where DeleteFileW is one, and each of them a
// round trip that costs as much as the deletion on some systems. While a DeletionBatch lives,
// the folder of the file a deletion meets is opened once instead, without following a link,
// checked as a single deletion checks its object (no link, and lying where the path says), and
// held open without sharing its deletion: then neither the folder nor any folder above it can
// be renamed, replaced or deleted by anyone (Windows refuses to move a folder while something
// in it is open). The files of a pinned folder are deleted by name, which cannot lead elsewhere:
// a link at the end of a path goes by itself, not what it leads to.
//
// The pin is let go when a deletion moves to another folder, before the pinned folder or one
// above it is removed, before anything is moved or renamed, and when the batch ends. A batch
// inside another changes nothing.
#pragma once

#include <optional>
#include <string>

#include "core/RunContext.h"
#include "core/ScopedHandles.h"

namespace qoz {

// The folder a batch holds open: as the last deletion named it, and in the deletion guard's
// comparable form.
struct PinnedFolder {
  std::u16string folder;
  std::u16string comparable;
  std::optional<ScopedHandle> handle;
};

class DeletionBatch {
 public:
  explicit DeletionBatch(RunContext& run);
  ~DeletionBatch();
  DeletionBatch(const DeletionBatch&) = delete;
  DeletionBatch& operator=(const DeletionBatch&) = delete;

 private:
  RunContext& run_;
  bool active_;  // false inside another batch
  PinnedFolder pin_;
};

// Closes the pinned folder's handle, if a batch holds one.
void LetGoOfPinnedFolder(RunContext& run);

}  // namespace qoz
