/*
 * Registers and unregisters COM servers in one of two ways: in-process, by loading the DLL and
 * running its entry point on a time-limited thread, or by launching regsvr32.exe and judging the
 * result by its exit code. The public pairs only fix the unregister flag. CallServerEntry switches
 * to SysWOW64's regsvr32 whenever this process is 64-bit.
 */
#include "steps/ComServers.h"

#include "core/RunContext.h"
#include "core/ScopedHandles.h"
#include "files/FileOperations.h"
#include "processes/RunProgram.h"

namespace qoz {
namespace {

bool RunRegsvr32(RunContext& run, const std::u16string& systemFolder, const std::u16string& path,
                 bool unregister) {
  const std::u16string program = systemFolder + u"\\regsvr32.exe";
  if (!FileExists(run, program)) return false;
  // For unregistering C:\a b.dll this gives /u /s "C:\a b.dll"; the program path is quoted too, so
  // spaces in either survive.
  const std::u16string parameters =
      std::u16string(unregister ? u"/u /s " : u"/s ") + u"\"" + path + u"\"";
  const bool started = RunProgram(run, u"\"" + program + u"\"", parameters, u"", true,
                                  port::kSwHide, false, kLaunchShellExecuteEx, 0);
  // The exit code is read only after a successful start, so a launch that failed gives false
  // whatever LastExitCode holds.
  return started && run.launcher.LastExitCode == 0;
}

}  // namespace

bool CallServerEntry(RunContext& run, const std::u16string& path, bool unregister) {
  const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  if (!FileExists(run, path)) return false;
  port::Libraries& libraries = run.port.libraries;
  if (libraries.Is64BitProcess())
    return RunRegsvr32(run, run.folders.SysWow64Folder, path, unregister);

  const auto loaded = libraries.LoadLibraryW(path);
  if (!loaded.ok()) return false;
  // From here every early return frees the library again; only release() below keeps it loaded.
  ScopedLibrary library(libraries, loaded.value);
  const auto entry = libraries.GetProcAddress(library.get(), entryName);
  if (!entry.ok()) return false;
  const auto started = libraries.CreateThread(entry.value);
  if (!started.ok()) return false;
  const ScopedHandle thread(run.port.system, started.value);
  // Any wait result other than signalled, such as a timeout after kServerEntryLimitMs, is treated
  // as the entry still running.
  if (libraries.WaitForSingleObject(thread.get(), kServerEntryLimitMs) == port::kWaitObject0)
    return true;
  // The entry is still running (or the wait could not tell): end it, and keep its library,
  // which the ended thread may have left in use.
  (void)libraries.TerminateThread(thread.get(), 0);
  (void)library.release();
  return false;
}

bool RegisterServer(RunContext& run, const std::u16string& path) {
  return CallServerEntry(run, path, false);
}

bool UnregisterServer(RunContext& run, const std::u16string& path) {
  return CallServerEntry(run, path, true);
}

bool RegisterWithRegsvr32(RunContext& run, const std::u16string& systemFolder,
                          const std::u16string& path) {
  return RunRegsvr32(run, systemFolder, path, false);
}

bool UnregisterWithRegsvr32(RunContext& run, const std::u16string& systemFolder,
                            const std::u16string& path) {
  return RunRegsvr32(run, systemFolder, path, true);
}

}  // namespace qoz
