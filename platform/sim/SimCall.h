// The port calls the simulated machine can make fail, one enumerator per Windows call, so
// that a fault a test sets names a call that exists (a misspelt call does not compile), and
// the name table that messages and reports print them with. The two SystemParametersInfoW
// actions the port reads are failed apart, as the code reading them handles each on its own.
#pragma once

#include <string_view>

namespace qoz::sim {

// No enumerator has an explicit value, so each one's number depends on its position; inserting a
// new call shifts the numbers of every call after it.
enum class SimCall {
  AddFontResourceW,
  AdjustTokenPrivileges,
  ConvertStringSidToSidW,
  CopyFileW,
  CreateDirectoryW,
  CreateFileW,
  CreateFontIndirectW,
  CreateMutexA,
  // CreateProcessW and CreateProcessWithTokenW are separate entries, so launching with the
  // process's own token and with another token fail independently.
  CreateProcessW,
  CreateProcessWithTokenW,
  CreateThread,
  CreateToolhelp32Snapshot,
  CreateWindowExW,
  DeleteFileW,
  DrawTextW,
  DuplicateTokenEx,
  EnumProcesses,
  EnumProcessModules,
  // ExecQuery is the WMI query; SimAccounts::QueryComputerSystemUserNames takes a fault set on it
  // before answering.
  ExecQuery,
  ExitWindowsEx,
  ExpandEnvironmentStringsForUserW,
  FindExecutableW,
  FindFirstFileW,
  // FindFirstFileW and FindNextFileW are apart, so a test can fail a listing at its start or part
  // way through.
  FindNextFileW,
  FindResourceW,
  FlushFileBuffers,
  FreeLibrary,
  GetComputerNameW,
  GetExitCodeProcess,
  GetFileAttributesExW,
  GetFileAttributesW,
  GetFileInformationByHandle,
  GetFileVersionInfoW,
  GetFinalPathNameByHandleW,
  GetFontResourceInfoW,
  GetModuleFileNameExW,
  GetModuleFileNameW,
  GetNamedSecurityInfoW,
  GetProcAddress,
  GetShortPathNameW,
  GetSystemDirectoryW,
  GetSystemWow64DirectoryW,
  GetTempPathW,
  GetTokenInformation,
  // GetUserNameExW, IsUserAnAdmin and NetUserGetInfo are each taken by the matching SimAccounts
  // method, which returns the taken error instead of consulting the machine's accounts.
  GetUserNameExW,
  GetVersionExA,
  GetWindowsDirectoryW,
  // ImpersonateLoggedOnUser and RevertToSelf are separate, so a test can fail the return from
  // impersonation on its own.
  ImpersonateLoggedOnUser,
  InitCommonControlsEx,
  InternetGetConnectedState,
  IsNetworkAlive,
  IsUserAnAdmin,
  IsWow64Process,
  LoadLibraryW,
  LookupAccountNameW,
  LookupAccountSidW,
  LsaAddAccountRights,
  LsaOpenPolicy,
  LsaRemoveAccountRights,
  MessageBoxW,
  Module32FirstW,
  MoveFileExW,
  NetUserGetInfo,
  OpenProcess,
  OpenProcessToken,
  ProcessIdToSessionId,
  QueryFullProcessImageNameW,
  // ReadFile, WriteFile, SetFilePointerEx and FlushFileBuffers are split, so a test can fail a
  // single step of file input or output on an open handle.
  ReadFile,
  // RefreshPolicy and RefreshPolicyEx are distinct entries, each failed apart from the other.
  RefreshPolicy,
  RefreshPolicyEx,
  RegCreateKeyExW,
  RegDeleteKeyW,
  RegDeleteValueW,
  RegEnumKeyExW,
  RegEnumValueW,
  RegOpenCurrentUser,
  RegOpenKeyExW,
  RegQueryValueExW,
  RegSetValueExW,
  RemoveDirectoryW,
  RemoveFontResourceW,
  RevertToSelf,
  RmEndSession,
  RmGetList,
  RmRegisterResources,
  RmShutdown,
  RmStartSession,
  RtlGenRandom,
  SetFileAttributesW,
  SetFileInformationByHandle,
  SetFilePointerEx,
  SetFileTime,
  SetNamedSecurityInfoW,
  ShellExecuteExW,
  ShellExecuteW,
  SHFileOperationW,
  SHGetFileInfoW,
  SHGetSpecialFolderLocation,
  SpiGetFontSmoothing,
  SpiGetFontSmoothingType,
  // The Task entries name Task Scheduler COM methods rather than flat functions; SimCallName
  // spells each with its interface.
  TaskConnect,
  // TaskCreate is shared by the trigger and action collections, whose Create methods both map to
  // it.
  TaskCreate,
  TaskCreateFolder,
  TaskCreateService,
  TaskDeleteFolder,
  TaskDeleteTask,
  TaskGetFolder,
  TaskGetFolders,
  // TaskGetObject and TaskPutProperty stand for property access through IDispatch::Invoke, so one
  // fault covers every property read as an object or written, not one named property.
  TaskGetObject,
  TaskGetTask,
  TaskGetTasks,
  TaskNewTask,
  TaskPutProperty,
  TaskRegisterTaskDefinition,
  TaskRun,
  TaskRunEx,
  TaskStop,
  TerminateProcess,
  TerminateThread,
  WaitForSingleObject,
  Wow64DisableWow64FsRedirection,
  Wow64RevertWow64FsRedirection,
  WriteFile,
};

// The Windows name of the call ("DeleteFileW").
constexpr std::string_view SimCallName(SimCall call) {
  // One case per enumerator and no default; each case returns a string literal, so each view stays
  // valid for the whole program, and being constexpr the name of a constant call can be had at
  // compile time.
  switch (call) {
    // Each plain name keeps the A or W suffix of the export, as in CreateMutexA and DeleteFileW,
    // since the ANSI and wide forms are separate calls.
    case SimCall::AddFontResourceW:
      return "AddFontResourceW";
    case SimCall::AdjustTokenPrivileges:
      return "AdjustTokenPrivileges";
    case SimCall::CopyFileW:
      return "CopyFileW";
    case SimCall::CreateDirectoryW:
      return "CreateDirectoryW";
    case SimCall::CreateFileW:
      return "CreateFileW";
    case SimCall::CreateFontIndirectW:
      return "CreateFontIndirectW";
    // CreateMutexA and GetVersionExA are the only enumerators with the ANSI A suffix.
    case SimCall::CreateMutexA:
      return "CreateMutexA";
    case SimCall::CreateProcessW:
      return "CreateProcessW";
    case SimCall::CreateProcessWithTokenW:
      return "CreateProcessWithTokenW";
    case SimCall::CreateThread:
      return "CreateThread";
    case SimCall::CreateToolhelp32Snapshot:
      return "CreateToolhelp32Snapshot";
    case SimCall::CreateWindowExW:
      return "CreateWindowExW";
    case SimCall::DeleteFileW:
      return "DeleteFileW";
    case SimCall::DrawTextW:
      return "DrawTextW";
    case SimCall::DuplicateTokenEx:
      return "DuplicateTokenEx";
    case SimCall::EnumProcesses:
      return "EnumProcesses";
    case SimCall::EnumProcessModules:
      return "EnumProcessModules";
    case SimCall::ExecQuery:
      return "ExecQuery";
    case SimCall::ExitWindowsEx:
      return "ExitWindowsEx";
    case SimCall::ExpandEnvironmentStringsForUserW:
      return "ExpandEnvironmentStringsForUserW";
    case SimCall::FindExecutableW:
      return "FindExecutableW";
    case SimCall::FindFirstFileW:
      return "FindFirstFileW";
    case SimCall::FindNextFileW:
      return "FindNextFileW";
    case SimCall::FlushFileBuffers:
      return "FlushFileBuffers";
    case SimCall::FindResourceW:
      return "FindResourceW";
    case SimCall::FreeLibrary:
      return "FreeLibrary";
    case SimCall::GetExitCodeProcess:
      return "GetExitCodeProcess";
    case SimCall::GetFileAttributesExW:
      return "GetFileAttributesExW";
    case SimCall::GetFileAttributesW:
      return "GetFileAttributesW";
    case SimCall::GetFileInformationByHandle:
      return "GetFileInformationByHandle";
    case SimCall::GetFileVersionInfoW:
      return "GetFileVersionInfoW";
    case SimCall::GetFinalPathNameByHandleW:
      return "GetFinalPathNameByHandleW";
    case SimCall::GetFontResourceInfoW:
      return "GetFontResourceInfoW";
    case SimCall::GetModuleFileNameExW:
      return "GetModuleFileNameExW";
    case SimCall::GetModuleFileNameW:
      return "GetModuleFileNameW";
    case SimCall::GetProcAddress:
      return "GetProcAddress";
    case SimCall::GetShortPathNameW:
      return "GetShortPathNameW";
    case SimCall::GetSystemDirectoryW:
      return "GetSystemDirectoryW";
    case SimCall::GetSystemWow64DirectoryW:
      return "GetSystemWow64DirectoryW";
    case SimCall::GetTempPathW:
      return "GetTempPathW";
    case SimCall::GetTokenInformation:
      return "GetTokenInformation";
    case SimCall::GetUserNameExW:
      return "GetUserNameExW";
    case SimCall::GetVersionExA:
      return "GetVersionExA";
    case SimCall::GetWindowsDirectoryW:
      return "GetWindowsDirectoryW";
    case SimCall::ImpersonateLoggedOnUser:
      return "ImpersonateLoggedOnUser";
    case SimCall::InitCommonControlsEx:
      return "InitCommonControlsEx";
    case SimCall::InternetGetConnectedState:
      return "InternetGetConnectedState";
    case SimCall::IsNetworkAlive:
      return "IsNetworkAlive";
    case SimCall::IsUserAnAdmin:
      return "IsUserAnAdmin";
    case SimCall::IsWow64Process:
      return "IsWow64Process";
    case SimCall::LoadLibraryW:
      return "LoadLibraryW";
    case SimCall::MessageBoxW:
      return "MessageBoxW";
    case SimCall::Module32FirstW:
      return "Module32FirstW";
    case SimCall::MoveFileExW:
      return "MoveFileExW";
    case SimCall::NetUserGetInfo:
      return "NetUserGetInfo";
    case SimCall::OpenProcess:
      return "OpenProcess";
    case SimCall::OpenProcessToken:
      return "OpenProcessToken";
    case SimCall::ProcessIdToSessionId:
      return "ProcessIdToSessionId";
    case SimCall::QueryFullProcessImageNameW:
      return "QueryFullProcessImageNameW";
    case SimCall::ReadFile:
      return "ReadFile";
    case SimCall::RegCreateKeyExW:
      return "RegCreateKeyExW";
    case SimCall::RegDeleteKeyW:
      return "RegDeleteKeyW";
    case SimCall::RegDeleteValueW:
      return "RegDeleteValueW";
    case SimCall::RegEnumKeyExW:
      return "RegEnumKeyExW";
    case SimCall::RegEnumValueW:
      return "RegEnumValueW";
    case SimCall::RegQueryValueExW:
      return "RegQueryValueExW";
    // RegQueryValueExW comes before RegOpenCurrentUser here though it follows RegOpenKeyExW in the
    // enumeration; order in the switch carries no meaning.
    case SimCall::RegOpenCurrentUser:
      return "RegOpenCurrentUser";
    case SimCall::RegOpenKeyExW:
      return "RegOpenKeyExW";
    case SimCall::RegSetValueExW:
      return "RegSetValueExW";
    case SimCall::RemoveDirectoryW:
      return "RemoveDirectoryW";
    case SimCall::RemoveFontResourceW:
      return "RemoveFontResourceW";
    case SimCall::RevertToSelf:
      return "RevertToSelf";
    case SimCall::RmEndSession:
      return "RmEndSession";
    case SimCall::RmGetList:
      return "RmGetList";
    case SimCall::RmRegisterResources:
      return "RmRegisterResources";
    case SimCall::RmShutdown:
      return "RmShutdown";
    // The five Restart Manager calls each have a name, so a test can fail a session start apart
    // from registration, listing, shutdown or ending.
    case SimCall::RmStartSession:
      return "RmStartSession";
    case SimCall::RtlGenRandom:
      return "RtlGenRandom";
    case SimCall::SetFileAttributesW:
      return "SetFileAttributesW";
    case SimCall::SetFileInformationByHandle:
      return "SetFileInformationByHandle";
    case SimCall::SetFilePointerEx:
      return "SetFilePointerEx";
    case SimCall::SetFileTime:
      return "SetFileTime";
    // The security, account lookup, computer name, LSA and policy refresh calls come after
    // SetFileTime here, out of alphabetical order, so a search for a name should cover the whole
    // switch.
    case SimCall::ConvertStringSidToSidW:
      return "ConvertStringSidToSidW";
    case SimCall::GetNamedSecurityInfoW:
      return "GetNamedSecurityInfoW";
    case SimCall::LookupAccountNameW:
      return "LookupAccountNameW";
    case SimCall::LookupAccountSidW:
      return "LookupAccountSidW";
    case SimCall::GetComputerNameW:
      return "GetComputerNameW";
    case SimCall::LsaAddAccountRights:
      return "LsaAddAccountRights";
    case SimCall::LsaRemoveAccountRights:
      return "LsaRemoveAccountRights";
    case SimCall::LsaOpenPolicy:
      return "LsaOpenPolicy";
    case SimCall::RefreshPolicy:
      return "RefreshPolicy";
    case SimCall::RefreshPolicyEx:
      return "RefreshPolicyEx";
    case SimCall::SetNamedSecurityInfoW:
      return "SetNamedSecurityInfoW";
    case SimCall::ShellExecuteExW:
      return "ShellExecuteExW";
    case SimCall::ShellExecuteW:
      return "ShellExecuteW";
    case SimCall::SHFileOperationW:
      return "SHFileOperationW";
    case SimCall::SHGetFileInfoW:
      return "SHGetFileInfoW";
    case SimCall::SHGetSpecialFolderLocation:
      return "SHGetSpecialFolderLocation";
    case SimCall::SpiGetFontSmoothing:
      // Both SystemParametersInfoW entries print the function with the SPI action in parentheses,
      // so a report tells the two reads apart.
      return "SystemParametersInfoW(SPI_GETFONTSMOOTHING)";
    case SimCall::SpiGetFontSmoothingType:
      return "SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE)";
    case SimCall::TaskConnect:
      // Task Scheduler methods print as Interface::Method, so a report shows which COM object the
      // failure came from.
      return "ITaskService::Connect";
    case SimCall::TaskCreate:
      // One name for both collection interfaces, since a single enumerator stands for both Create
      // calls.
      return "ITriggerCollection/IActionCollection::Create";
    case SimCall::TaskCreateFolder:
      return "ITaskFolder::CreateFolder";
    case SimCall::TaskCreateService:
      // Creating the scheduler service fails at its CoCreateInstance, named with the
      // Schedule.Service ProgID it is created from.
      return "CoCreateInstance(Schedule.Service)";
    case SimCall::TaskDeleteFolder:
      return "ITaskFolder::DeleteFolder";
    case SimCall::TaskDeleteTask:
      return "ITaskFolder::DeleteTask";
    case SimCall::TaskGetFolder:
      return "ITaskService::GetFolder";
    case SimCall::TaskGetFolders:
      return "ITaskFolder::GetFolders";
    case SimCall::TaskGetObject:
      // Property reads and writes go through IDispatch::Invoke, so they print with the dispatch
      // flag that tells a get from a put.
      return "IDispatch::Invoke(DISPATCH_PROPERTYGET)";
    case SimCall::TaskGetTask:
      return "ITaskFolder::GetTask";
    case SimCall::TaskGetTasks:
      return "ITaskFolder::GetTasks";
    case SimCall::TaskNewTask:
      return "ITaskService::NewTask";
    case SimCall::TaskPutProperty:
      return "IDispatch::Invoke(DISPATCH_PROPERTYPUT)";
    case SimCall::TaskRegisterTaskDefinition:
      return "ITaskFolder::RegisterTaskDefinition";
    case SimCall::TaskRun:
      return "IRegisteredTask::Run";
    case SimCall::TaskRunEx:
      return "IRegisteredTask::RunEx";
    case SimCall::TaskStop:
      return "IRegisteredTask::Stop";
    case SimCall::TerminateProcess:
      return "TerminateProcess";
    case SimCall::TerminateThread:
      return "TerminateThread";
    case SimCall::WaitForSingleObject:
      return "WaitForSingleObject";
    // Both halves of file system redirection, disabling and reverting, can be failed separately.
    case SimCall::Wow64DisableWow64FsRedirection:
      return "Wow64DisableWow64FsRedirection";
    case SimCall::Wow64RevertWow64FsRedirection:
      return "Wow64RevertWow64FsRedirection";
    case SimCall::WriteFile:
      return "WriteFile";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer, since every
  // enumerator returns above.
  return "?";
}

}  // namespace qoz::sim
