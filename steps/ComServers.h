// Registering and unregistering COM servers (DLLs and OCXs): a 32-bit server through its own
// DllRegisterServer or DllUnregisterServer, called on a worker thread of this process that
// gets at most 10 seconds; a 64-bit server through the system's regsvr32.exe. The callers
// ignore the answers.
//
// A 64-bit process (the x64 build, port::Libraries::Is64BitProcess) cannot load a 32-bit
// server: there the in-process call hands the server to the SysWOW64 folder's regsvr32.exe,
// the 32-bit one, with the same switches.
#pragma once

#include <cstdint>
#include <string>

namespace qoz {

struct RunContext;

// How long the server's entry may run before its thread is ended.
inline constexpr std::uint32_t kServerEntryLimitMs = 10000;

// Calls DllUnregisterServer (`unregister`) or DllRegisterServer of the file: true when the
// entry returned within the limit (what it returned is not looked at). False when the file is
// missing, does not load or lacks the entry (the library is freed again), and when the time
// runs out: the thread is then ended and the library stays loaded, since the ended thread may
// have left it in use.
bool CallServerEntry(RunContext& run, const std::u16string& path, bool unregister);

bool RegisterServer(RunContext& run, const std::u16string& path);
bool UnregisterServer(RunContext& run, const std::u16string& path);

// Runs `systemFolder`\regsvr32.exe hidden with "/s" (or "/u /s") and the path in quotation
// marks, and waits for it: true when it started and ended with exit code 0. False when the
// program is missing.
bool RegisterWithRegsvr32(RunContext& run, const std::u16string& systemFolder,
                          const std::u16string& path);
bool UnregisterWithRegsvr32(RunContext& run, const std::u16string& systemFolder,
                            const std::u16string& path);

}  // namespace qoz
