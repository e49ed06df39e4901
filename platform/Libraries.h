// The port's libraries loaded into this process and the worker thread that calls one of their
// entries: LoadLibraryW, GetProcAddress, FreeLibrary, CreateThread at an exported entry,
// WaitForSingleObject on the thread, TerminateThread; and which libraries this process can
// load at all (its own bitness). Thread handles are closed with System::CloseHandle.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

namespace qoz::port {

// HMODULE of a library this process loaded. 0 is no library.
using LibraryHandle = std::uintptr_t;
// The address of an exported entry (FARPROC). 0 is none.
using EntryAddress = std::uintptr_t;

class Libraries {
 public:
  virtual ~Libraries() = default;

  // LoadLibraryW: maps the library into this process, or counts one more load of one that is
  // loaded; the file is held (cannot be deleted) until the last FreeLibrary. The path follows
  // the process's System-folder redirection. ERROR_MOD_NOT_FOUND (126) when the file or its
  // folder is missing; ERROR_BAD_EXE_FORMAT (193) for a file that is no image, or an image of
  // the other bitness.
  virtual Result<LibraryHandle> LoadLibraryW(const std::u16string& path) = 0;

  // GetProcAddress by the entry's ANSI name (exact case). ERROR_PROC_NOT_FOUND (127) when the
  // library exports no such entry.
  virtual Result<EntryAddress> GetProcAddress(LibraryHandle library, const std::string& name) = 0;

  // FreeLibrary: one load less; the library leaves the process with its last one.
  virtual Status FreeLibrary(LibraryHandle library) = 0;

  // CreateThread (no security attributes, the default stack size, started at once) running an
  // exported entry that takes no arguments, as DllRegisterServer and DllUnregisterServer do;
  // the thread ends when the entry returns. The thread handle.
  virtual Result<Handle> CreateThread(EntryAddress entry) = 0;

  // WaitForSingleObject on a thread handle: kWaitObject0 (platform/Programs.h) once the thread
  // has ended, kWaitTimeout while it still runs after `milliseconds`, kWaitFailed for a bad
  // handle.
  virtual std::uint32_t WaitForSingleObject(Handle thread, std::uint32_t milliseconds) = 0;

  // TerminateThread: ends the thread at once with the exit code; whatever it held stays held,
  // and its library stays loaded.
  virtual Status TerminateThread(Handle thread, std::uint32_t exitCode) = 0;

  // Whether this process is a 64-bit process, which loads only 64-bit libraries (a 32-bit one
  // loads only 32-bit libraries). The x86 build answers false, the x64 build true.
  virtual bool Is64BitProcess() = 0;
};

}  // namespace qoz::port
