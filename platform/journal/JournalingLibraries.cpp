/*
 * Tracks loaded libraries and the entries taken from them, so that a thread started on
 * DllRegisterServer or DllUnregisterServer can be recorded with the library's path. LoadLibraryW
 * adds to a load count per handle, GetProcAddress maps each entry to its library, and FreeLibrary
 * drops both at the last free. Handles the preview allocates from c_.handles are told apart by
 * Owns, so the free, wait and terminate calls answer them without reaching the inner libraries.
 */
#include "platform/journal/JournalingLibraries.h"

namespace qoz::journal {
namespace {

constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;
constexpr std::uint32_t kFolderAttribute = 0x10;

}  // namespace

Result<port::LibraryHandle> JournalingLibraries::LoadLibraryW(const std::u16string& path) {
  if (!c_.journal.active()) return inner_.LoadLibraryW(path);
  Result<port::LibraryHandle> library;
  if (c_.journal.previewing()) {
    const Result<std::uint32_t> attributes = c_.inner.files.GetFileAttributesW(path);
    // In a preview, a file whose attributes cannot be read, or read as kInvalidFileAttributes, or
    // that has the folder bit 0x10, fails with kModNotFound; nothing is recorded for a load.
    if (!attributes.ok() || attributes.value == kInvalidFileAttributes ||
        (attributes.value & kFolderAttribute) != 0)
      return Result<port::LibraryHandle>::Failure(winerr::kModNotFound);
    library = Result<port::LibraryHandle>::Success(c_.handles.Allocate());
  } else {
    library = inner_.LoadLibraryW(path);
    if (!library.ok()) return library;
  }
  // Each load of the same handle adds one, so two loads need two FreeLibrary calls before its
  // entries are dropped.
  Loaded& loaded = libraries_[library.value];
  loaded.path = path;
  ++loaded.loads;
  return library;
}

Result<port::EntryAddress> JournalingLibraries::GetProcAddress(port::LibraryHandle library,
                                                               const std::string& name) {
  // Entries of a preview library are themselves preview handles; an entry from a library not found
  // in libraries_ is returned without being remembered.
  const bool preview = c_.handles.Owns(library);
  Result<port::EntryAddress> entry =
      preview ? Result<port::EntryAddress>::Success(c_.handles.Allocate())
              : inner_.GetProcAddress(library, name);
  if (!entry.ok()) return entry;
  const auto loaded = libraries_.find(library);
  if (loaded != libraries_.end()) entries_[entry.value] = Entry{library, loaded->second.path, name};
  return entry;
}

Status JournalingLibraries::FreeLibrary(port::LibraryHandle library) {
  const auto loaded = libraries_.find(library);
  if (loaded != libraries_.end() && --loaded->second.loads == 0) {
    std::erase_if(entries_, [&](const auto& entry) { return entry.second.library == library; });
    libraries_.erase(loaded);
  }
  if (c_.handles.Owns(library)) {
    // A library the preview did not load is loaded once for each of its handles.
    (void)c_.handles.Release(library);
    return Status::Success();
  }
  return inner_.FreeLibrary(library);
}

Result<Handle> JournalingLibraries::CreateThread(port::EntryAddress entry) {
  if (!c_.journal.active()) return inner_.CreateThread(entry);
  const Result<Handle> thread = c_.journal.previewing()
                                    ? Result<Handle>::Success(c_.handles.Allocate())
                                    : inner_.CreateThread(entry);
  const auto called = entries_.find(entry);
  if (called != entries_.end()) {
    if (called->second.name == "DllRegisterServer")
      c_.journal.Record(Action::kRegisterServer, called->second.path, {}, thread.error);
    else if (called->second.name == "DllUnregisterServer")
      c_.journal.Record(Action::kUnregisterServer, called->second.path, {}, thread.error);
  }
  return thread;
}

std::uint32_t JournalingLibraries::WaitForSingleObject(Handle thread, std::uint32_t milliseconds) {
  if (c_.handles.Owns(thread)) return port::kWaitObject0;
  return inner_.WaitForSingleObject(thread, milliseconds);
}

Status JournalingLibraries::TerminateThread(Handle thread, std::uint32_t exitCode) {
  if (c_.handles.Owns(thread)) return Status::Success();
  return inner_.TerminateThread(thread, exitCode);
}

}  // namespace qoz::journal
