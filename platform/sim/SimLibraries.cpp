/*
 * Loads libraries for one simulated process and runs threads at their exports on the virtual
 * clock. LoadLibraryW hands out reference-counted handles and records each library's full path in
 * the process's modules. GetProcAddress turns an export's name into a synthetic address and
 * remembers it, so CreateThread accepts only addresses it returned. The thread's export runs at
 * once, and WaitForSingleObject advances the machine's clock until the thread's end tick.
 * FreeLibrary drops the module and its addresses at the last release.
 */
#include "platform/sim/SimLibraries.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "base/Text.h"
#include "platform/Programs.h"
#include "platform/sim/SimMachine.h"
#include "platform/sim/SimPathResolver.h"
#include "platform/sim/SimProcess.h"

namespace qoz::sim {
namespace {

constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
constexpr port::LibraryHandle kLibraryStride = 0x00010000;
constexpr port::EntryAddress kFirstEntryOffset = 0x1000;
constexpr port::EntryAddress kEntryStride = 0x10;

bool IsImage(const SimNode& node) {
  // A file counts as an image only if its content starts with the MZ bytes; anything shorter or
  // different is rejected as a bad format.
  return node.content.size() >= 2 && node.content[0] == 'M' && node.content[1] == 'Z';
}

}  // namespace

Result<port::LibraryHandle> SimLibraries::LoadLibraryW(const std::u16string& path) {
  using R = Result<port::LibraryHandle>;
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::LoadLibraryW)) return R::Failure(*error);
  const auto resolved = ResolvePath(process_, path);
  if (!resolved.ok()) return R::Failure(winerr::kModNotFound);
  const SimNode* node = machine.Files().Locate(resolved.value).node;
  if (node == nullptr || node->isFolder) return R::Failure(winerr::kModNotFound);
  // The image's bitness must match the process's, so a 32-bit process loading a 64-bit library
  // fails with bad-format.
  if (!IsImage(*node) || node->image.is64Bit != process_.is64BitImage)
    return R::Failure(winerr::kBadExeFormat);
  const std::u16string full = FullPath(resolved.value);
  for (auto& [handle, library] : loaded_) {
    // Matched by file node, not by path text, so two spellings of one file give the same handle
    // and bump its count.
    if (machine.Files().Find(library.path) == node) {
      ++library.loads;
      return R::Success(handle);
    }
  }
  // Handles start at nextLibrary_ and step 0x10000: 0x70000000, then 0x70010000, and are never
  // reused after a free.
  const port::LibraryHandle handle = nextLibrary_;
  nextLibrary_ += kLibraryStride;
  loaded_[handle] = {full, 1};
  process_.modules.push_back(full);
  return R::Success(handle);
}

Result<port::EntryAddress> SimLibraries::GetProcAddress(port::LibraryHandle library,
                                                        const std::string& name) {
  using R = Result<port::EntryAddress>;
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::GetProcAddress)) return R::Failure(*error);
  const auto found = loaded_.find(library);
  if (found == loaded_.end()) return R::Failure(winerr::kModNotFound);
  const SimNode* node = machine.Files().Find(found->second.path);
  if (node == nullptr) return R::Failure(winerr::kModNotFound);
  const auto& exports = node->image.exports;
  const auto entry = exports.find(name);
  if (entry == exports.end()) return R::Failure(winerr::kProcNotFound);
  // The index is the export's position in the name-ordered map. For example, the third export of
  // library 0x70010000 gets 0x70010000 + 0x1000 + 2 * 0x10 = 0x70011020.
  const auto index = static_cast<port::EntryAddress>(std::distance(exports.begin(), entry));
  const port::EntryAddress address = library + kFirstEntryOffset + index * kEntryStride;
  entries_[address] = {library, name};
  return R::Success(address);
}

Status SimLibraries::FreeLibrary(port::LibraryHandle library) {
  // The library's scoped owner frees it from its destructor: no kill point.
  if (const auto error = process_.machine().Faults().Take(SimCall::FreeLibrary, true))
    return Status::Failure(*error);
  const auto found = loaded_.find(library);
  if (found == loaded_.end()) return Status::Failure(winerr::kModNotFound);
  // Only the last release unloads, removing one matching module entry and every address recorded
  // for this handle.
  if (--found->second.loads > 0) return Status::Success();
  auto& modules = process_.modules;
  const auto module = std::find(modules.begin(), modules.end(), found->second.path);
  if (module != modules.end()) modules.erase(module);
  std::erase_if(entries_, [library](const auto& item) { return item.second.library == library; });
  loaded_.erase(found);
  return Status::Success();
}

Result<Handle> SimLibraries::CreateThread(port::EntryAddress address) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::CreateThread))
    return Result<Handle>::Failure(*error);
  const auto entry = entries_.find(address);
  if (entry == entries_.end()) return Result<Handle>::Failure(winerr::kInvalidParameter);
  const Loaded& library = loaded_.at(entry->second.library);
  const SimNode* node = machine.Files().Find(library.path);
  if (node == nullptr) return Result<Handle>::Failure(winerr::kInvalidParameter);
  // Copied, so the thread's settings stay fixed even if run changes the machine's files.
  const SimExport code = node->image.exports.at(entry->second.name);
  auto thread = std::make_shared<SimThread>();
  thread->library = library.path;
  thread->entry = entry->second.name;
  // A hanging export gets no end tick, so only TerminateThread stops it.
  if (!code.hangs) thread->endsAtTick = machine.TickCount() + code.runMs;
  thread->exitCode = code.result;
  process_.threads.push_back(thread);
  const Handle handle = process_.AddHandle(thread);
  // The handle and the thread are registered before run executes, so the export's work already
  // sees the thread in the process.
  if (code.run) code.run(process_);
  return Result<Handle>::Success(handle);
}

std::uint32_t SimLibraries::WaitForSingleObject(Handle handle, std::uint32_t milliseconds) {
  SimMachine& machine = process_.machine();
  if (machine.Faults().Take(SimCall::WaitForSingleObject)) return port::kWaitFailed;
  const auto* thread = dynamic_cast<const SimThread*>(process_.Object(handle).get());
  if (thread == nullptr) return port::kWaitFailed;
  const std::uint64_t now = machine.TickCount();
  if (!thread->Running(now)) return port::kWaitObject0;
  // If the thread ends within the wait, the clock moves only to its end tick. For example, at 1000
  // with an end tick of 1500 and a wait of 2000, the clock advances by 500 and the wait is
  // signalled.
  if (!thread->terminated && thread->endsAtTick && *thread->endsAtTick <= now + milliseconds) {
    machine.Advance(*thread->endsAtTick - now);
    return port::kWaitObject0;
  }
  // No end tick within reach and no timeout would never return in a synchronous simulation, so
  // this is treated as a test error.
  if (milliseconds == kInfinite)
    throw std::logic_error("an endless wait for a thread that never ends");
  // The full timeout elapses, which can also end scripted processes through SimMachine::Advance.
  machine.Advance(milliseconds);
  return port::kWaitTimeout;
}

Status SimLibraries::TerminateThread(Handle handle, std::uint32_t exitCode) {
  SimMachine& machine = process_.machine();
  if (const auto error = machine.Faults().Take(SimCall::TerminateThread))
    return Status::Failure(*error);
  auto* thread = dynamic_cast<SimThread*>(process_.Object(handle).get());
  if (thread == nullptr) return Status::Failure(winerr::kInvalidHandle);
  // A thread that has already ended keeps its exit code, and the call still succeeds.
  if (thread->Running(machine.TickCount())) {
    thread->terminated = true;
    thread->exitCode = exitCode;
  }
  return Status::Success();
}

bool SimLibraries::Is64BitProcess() { return process_.is64BitImage; }

}  // namespace qoz::sim
