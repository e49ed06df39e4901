// The simulated Windows machine: one world of Windows version, clock, file system, named
// kernel objects, desktop windows and processes, in which the system's code runs as it runs
// on Windows. A test builds a machine, starts processes on it, and reads the machine
// afterwards. Nothing here is global; many machines live side by side.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/Clock.h"
#include "platform/SecurityDescriptor.h"
#include "platform/System.h"
#include "platform/WinTypes.h"
#include "platform/sim/SimFaults.h"
#include "platform/sim/SimFileSystem.h"
#include "platform/sim/SimRegistryTree.h"
#include "platform/sim/SimResources.h"
#include "platform/sim/SimScreen.h"
#include "platform/sim/SimSnapshot.h"
#include "platform/sim/SimTaskScheduler.h"
#include "platform/sim/SimUserActions.h"
#include "platform/sim/SimWindowsFolders.h"
#include "platform/sim/SimWindowsVersion.h"

namespace qoz::sim {

class SimProcess;

// A kernel object that handles refer to. It lives while a handle refers to it.
struct SimKernelObject {
  virtual ~SimKernelObject() = default;
};

struct SimMutex : SimKernelObject {
  std::string name;             // ANSI, empty for an unnamed mutex
  std::uint32_t ownerPid = 0;   // 0 when not owned
  std::uint32_t recursion = 0;  // how often the owner holds it
  bool abandoned = false;       // its owner ended without releasing it
};

// A thread a process started at a library's entry (CreateThread). It runs until its entry
// returns at `endsAtTick` (never when unset: it hangs), or until TerminateThread ends it.
struct SimThread : SimKernelObject {
  std::u16string library;  // the library's full path
  std::string entry;       // the entry's ANSI name
  std::optional<std::uint64_t> endsAtTick;
  std::uint32_t exitCode = 0;  // the entry's result, or TerminateThread's code
  bool terminated = false;     // ended by TerminateThread

  bool Running(std::uint64_t tick) const {
    return !terminated && (!endsAtTick || *endsAtTick > tick);
  }
};

// An access token: whose rights a process or thread works with.
struct SimToken : SimKernelObject {
  std::u16string userSid;
  bool elevated = true;        // the full token, not the filtered half of a split token
  int tokenType = 1;           // TokenPrimary 1, TokenImpersonation 2
  int impersonationLevel = 2;  // SecurityIdentification 1, SecurityImpersonation 2
  std::uint32_t access = 0;    // the rights the handle was opened or duplicated with
  std::uint32_t sessionId = 1;
};

// A handle to a process, as OpenProcess gives it.
struct SimProcessObject : SimKernelObject {
  std::uint32_t pid = 0;
  std::uint32_t access = 0;
  SimProcess* process = nullptr;  // the very process, even after its ID is reused; null: System
};

// An account of the machine; its registry hive is HKEY_USERS\<sid>.
struct SimUser {
  std::u16string name;
  std::u16string sid;
  std::u16string domain;         // the machine's name for a local account
  bool administrator = false;    // a member of the built-in Administrators group
  std::u16string profileFolder;  // empty: the release's profiles folder and the name
  // The user's own environment variables over the defaults the machine derives (USERNAME,
  // USERPROFILE, TEMP, TMP), by upper-cased name; nullopt: the variable is not set.
  std::map<std::u16string, std::optional<std::u16string>> environment;
};

// A top-level window on the simulated desktop.
struct SimWindow {
  std::uint32_t pid = 0;
  std::u16string caption;
  PixelRect rect;
  bool visible = false;
  int lastShowCommand = -1;
  bool topmost = false;
  WindowHandle owner = 0;
  IconHandle bigIcon = 0;
};

// The desktop's settings and windows.
struct SimDesktop {
  int screenWidth = 1024;
  int screenHeight = 768;
  bool fontSmoothing = true;
  std::uint32_t fontSmoothingType = 2;  // ClearType
  std::map<WindowHandle, SimWindow> windows;
  std::vector<WindowHandle> zOrder;  // front to back
  WindowHandle nextWindow = 0x10010;
};

class SimMachine {
 public:
  explicit SimMachine(WindowsRelease release = WindowsRelease::k10, bool is64Bit = true,
                      std::uint16_t servicePack = 0);
  ~SimMachine();
  SimMachine(const SimMachine&) = delete;
  SimMachine& operator=(const SimMachine&) = delete;

  // --- Windows version ---
  void SetWindows(WindowsRelease release, bool is64Bit, std::uint16_t servicePack = 0);
  // Replaces what GetVersionExA reports, for versions the table does not have.
  void SetVersionInfo(const port::OsVersionInfoA& info) { versionInfo_ = info; }
  const port::OsVersionInfoA& VersionInfo() const { return versionInfo_; }
  bool Is64Bit() const { return is64Bit_; }
  // Whether the release is at least major.minor with at least the service pack.
  bool IsAtLeast(std::uint32_t major, std::uint32_t minor, std::uint16_t servicePack = 0) const;

  // --- Clock (virtual) ---
  // Sets the local time; the tick count keeps running from where it was.
  void SetLocalTime(int year, int month, int day, int hour, int minute, int second,
                    int milliseconds = 0);
  port::LocalTime LocalTime() const;
  std::uint64_t TickCount() const { return tickMs_; }
  // Lets virtual time pass.
  void Advance(std::uint64_t milliseconds);
  // The virtual time one round of message pumping costs (default 1 ms).
  std::uint64_t pumpCostMs = 1;
  // The virtual time one deletion (DeleteFileW, or a disposition set through a handle) costs
  // (default none).
  std::uint64_t deleteFileCostMs = 0;

  // --- Machine-wide state ---
  SimFileSystem& Files() { return files_; }
  SimDesktop& Desktop() { return desktop_; }
  SimFaults& Faults() { return faults_; }
  SimRegistryTree& RegistryTree() { return registry_; }
  SimScreen& Screen() { return screen_; }
  // A copy of the files, registry and pending operations, to diff with a later one.
  SimSnapshot Snapshot() { return TakeSnapshot(*this); }
  // The user at the screen: what the user will do, and what was shown (SimUserActions.h).
  SimUserActions& User() { return user_; }
  std::uint32_t ansiCodePage = 1252;
  std::uint16_t systemDefaultLangId = 0x0409;    // GetSystemDefaultLangID
  std::uint16_t userDefaultUiLanguage = 0x0409;  // GetUserDefaultUILanguage

  // --- Resources of executables ---
  // Puts a resource into the executable at `imagePath` (SimNode::image), making the file (an
  // executable of version 1.0) when it is missing. The resource travels with the file.
  void PutResource(const std::u16string& imagePath, const port::ResourceId& type,
                   const port::ResourceId& name, std::vector<std::uint8_t> bytes);
  // The Windows folders; SetWindows puts in those of the release.
  SimWindowsFolders windowsFolders;
  // How often a process told the shell that file associations changed.
  int associationNotices = 0;

  // --- Random numbers ---
  // The machine's one random generator (RtlGenRandom draws from it); a fixed seed by default,
  // so every run of a test draws the same numbers.
  void SeedRandom(std::uint64_t seed) { random_.seed(seed); }
  std::uint32_t NextRandom() { return static_cast<std::uint32_t>(random_()); }
  // Called each time a process lets its waiting window messages run: the place where a test
  // plays the user, or sets a flag that a message handler would set.
  std::function<void(SimProcess&)> onPumpMessages;

  // --- Named objects ---
  // The live mutex of that name, or null. Handles keep a mutex alive, this pointer does not.
  const SimMutex* FindMutex(const std::string& name) const;
  std::shared_ptr<SimMutex> OpenMutex(const std::string& name) const;
  void RegisterMutex(const std::shared_ptr<SimMutex>& mutex);

  // --- Accounts ---
  // Adds an account with its registry hive; its security identifier. An empty domain is the
  // machine's own (a local account).
  std::u16string AddUser(const std::u16string& name, bool administrator = false,
                         const std::u16string& domain = u"");
  const std::vector<SimUser>& Users() const { return users_; }
  SimUser* FindUser(const std::u16string& sid);
  // The user's profile folder: C:\Users\<name> from Vista on, C:\Documents and
  // Settings\<name> before.
  std::u16string ProfileFolder(const SimUser& user) const;
  // The environment Windows builds for the user (ExpandEnvironmentStringsForUserW,
  // CreateProcessWithTokenW): the machine's variables with the user's own, keyed by
  // upper-cased name.
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> UserEnvironment(
      const SimUser& user) const;
  // The machine's name (the domain of its local accounts).
  std::u16string computerName = u"PC";
  // The session attached to the console (kNoConsoleSession: none); new processes start in it.
  std::uint32_t consoleSessionId = 1;
  // User Account Control: an administrator's processes get the filtered token unless they
  // run elevated.
  bool uacEnabled = true;
  // The account new processes run as (the first one, "User", unless changed).
  std::u16string defaultUserSid;
  // Whether new processes start with the full token (false: an administrator's filtered one,
  // as Explorer starts programs under User Account Control). Processes that a program starts
  // get their token from the start itself.
  bool startElevated = true;
  // Switches User Account Control on or off as its policy does: `uacEnabled` and the value
  // EnableLUA of HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Policies\System (in both
  // registry views on 64-bit Windows). A new machine of Vista or later starts with it on.
  void SetUserAccountControl(bool enabled);
  // The account logged on at the console (its SID); empty when nobody is logged on there.
  std::u16string consoleUserSid;
  // Whether WMI answers its queries; when not, they fail with `wmiError` (an HRESULT).
  bool wmiAnswers = true;
  std::uint32_t wmiError = 0x80070422;  // the service is disabled
  // What WMI reports as Win32_ComputerSystem.UserName in place of the console user's
  // DOMAIN\name, for names Windows reports in another form ("PC\PC\user").
  std::optional<std::u16string> wmiUserNameOverride;
  // The domains whose controller answers NetUserGetInfo (by domain name, any case); the
  // machine's own accounts always answer.
  std::vector<std::u16string> reachableDomains;
  // The account rights of the local security policy (LsaAddAccountRights), by SID string.
  std::map<std::u16string, std::set<std::u16string>> accountRights;
  // One group-policy refresh a process asked for (RefreshPolicyEx or RefreshPolicy).
  struct PolicyRefresh {
    bool machinePolicy = false;  // machine policy; false: the user's
    std::uint32_t options = 0;   // RP_FORCE ...
    bool extended = false;       // through RefreshPolicyEx
  };
  std::vector<PolicyRefresh> policyRefreshes;
  // The services installed, by upper-cased key name, with their security descriptors.
  std::map<std::u16string, port::SecurityDescriptor> services;
  // Gives the process a token of the account, as if it had obtained one; its handle.
  Handle GiveUserToken(SimProcess& process, const std::u16string& sid);

  // --- Processes ---
  // Starts a process of that image with the command line and the machine's environment. Its
  // working folder is the image's folder.
  SimProcess& CreateProcess(const std::u16string& imagePath, const std::u16string& commandLine);
  // The same with a chosen process ID, as Windows hands out again an ID whose process has
  // ended. Throws std::logic_error while a running process holds that ID.
  SimProcess& CreateProcessWithId(std::uint32_t pid, const std::u16string& imagePath,
                                  const std::u16string& commandLine);
  // The running process with that ID; when none runs, the latest that had it; else null.
  SimProcess* FindProcess(std::uint32_t pid);
  // The processes that the process with that ID started, in the order they started.
  std::vector<SimProcess*> StartedBy(std::uint32_t parentPid) const;
  const std::vector<std::unique_ptr<SimProcess>>& Processes() const { return processes_; }
  // The security identifier of the local system account, which services and System run as.
  static constexpr char16_t kSystemSid[] = u"S-1-5-18";
  // The two processes every Windows NT machine has besides the table's: the idle process
  // (ID 0, "[System Process]") and System.
  static constexpr std::uint32_t kIdlePid = 0;
  static constexpr std::uint32_t kSystemPid = 4;
  // Whether opening a process follows Windows' access rules: a process of another account, or
  // System, opens with more than PROCESS_QUERY_LIMITED_INFORMATION (Vista on) only while the
  // caller has SeDebugPrivilege enabled. On by default; off: every running process opens with
  // any access.
  bool enforceProcessAccess = true;

  // --- Restart ---
  // One call of ExitWindowsEx that Windows accepted.
  struct ExitWindowsRequest {
    std::uint32_t pid = 0;  // the process that asked
    std::uint32_t flags = 0;
    std::uint32_t reason = 0;
  };
  // The shutdowns and restarts asked for, in order. ExitWindowsEx only starts the shutdown and
  // returns, and the programs end afterwards, so the call records the request and changes
  // nothing else; a test carries a restart out with Restart() once the asking process is done.
  std::vector<ExitWindowsRequest> exitWindowsRequests;

  // What the network looks like to the Internet functions and the notification service: an
  // offline machine by default.
  struct NetworkState {
    bool connected = false;
    std::uint32_t connectionFlags = 0x20;     // INTERNET_CONNECTION_*: offline
    std::optional<std::uint32_t> aliveFlags;  // NETWORK_ALIVE_* while a network is up
  };
  NetworkState network;
  // The Task Scheduler's folders and registered tasks.
  SimTaskStore taskStore;

  // The Restart Manager, machine-wide as its service is (SimRestartManager.h has the rules).
  struct RestartManagerSession {
    std::uint32_t ownerPid = 0;  // the process that started it; only it uses the handle
    std::u16string key;
    std::unordered_set<const SimNode*> files;  // the registered files that exist
  };
  struct RestartManagerState {
    std::map<std::uint32_t, RestartManagerSession> sessions;  // open sessions by handle
    std::uint32_t nextHandle = 0;
    std::size_t maxSessions = 64;  // sessions the machine runs at once
    // The number of files of each RmRegisterResources call that succeeded, in order.
    std::vector<std::size_t> registrations;
    // How often RmShutdown was asked to shut applications down (whatever it answered).
    int shutdownRequests = 0;
    // Whether a shutdown also sends the asking program's own window a close request, as the
    // window menu's Close sends it: Windows' end-session traffic can reach that window too.
    bool closeRequestToCaller = false;
    // Called each time a process asks RmGetList, before the answer is made: where a test starts
    // a program between two lists.
    std::function<void(SimProcess&)> onGetList;
  };
  RestartManagerState restartManager;
  // Restarts Windows: ends every running process, as shutdown does (exit code
  // kEndedByShutdown), then runs `bootActions` in order. The machine, for checking.
  SimMachine& Restart();
  // The status that Windows ends the programs of a session with that ends (DBG_TERMINATE_PROCESS).
  static constexpr std::uint32_t kEndedByShutdown = 0x40010004;
  // One thing Windows does as it starts again and the user logs on.
  struct BootAction {
    std::string name;
    std::function<void(SimMachine&)> run;
  };
  // What a restart does after the shutdown, in order. A new machine has the two actions of
  // SimRestart.cpp: "PendingFileRenameOperations" (the renames and deletions recorded by
  // MoveFileExW(MOVEFILE_DELAY_UNTIL_REBOOT), as the session manager carries them out at boot),
  // "BootTriggers" (the scheduled tasks that start at boot), "RunOnce" (the logon of the
  // console user, which runs the RunOnce values) and "LogonTriggers" (the scheduled tasks that
  // start at that logon).
  std::vector<BootAction> bootActions;
  static std::vector<BootAction> StandardBootActions();  // SimRestart.cpp

  // --- Libraries and fonts ---
  // A library (an executable image of version 1.0, made when missing; 64-bit or 32-bit) that
  // processes of its bitness can load.
  SimNode& PutLibrary(const std::u16string& path, bool is64Bit = false);
  // Adds an export to the library at `path` (made when missing, as PutLibrary makes it).
  void AddExport(const std::u16string& path, const std::string& name, SimExport entry);
  // A font file holding `faces` fonts, whose first is called `description`.
  SimNode& PutFont(const std::u16string& path, const std::u16string& description,
                   std::int32_t faces = 1);
  // The font resources loaded in the session (AddFontResourceW), by the file's upper-cased
  // full path: how many loads each has. A loaded font file is held: it cannot be deleted. A
  // restart unloads them all.
  std::map<std::u16string, int> loadedFonts;

  // --- Programs that processes start ---
  // Scripts the program of that image (for a batch file: its path, though cmd.exe runs it). The
  // script belongs to the file (SimNode::image) and travels with it; a missing file is made
  // (an executable of version 1.0, an empty batch file). An executable without a script ends
  // at once with exit code 0.
  void ScriptProgram(const std::u16string& imagePath, SimProgram program);
  // A program that ends by itself with the code after running that long.
  void ScriptProgram(const std::u16string& imagePath, std::uint32_t exitCode, std::uint64_t runMs);
  const SimProgram* ScriptedProgram(const std::u16string& imagePath);
  // Program entries: code of the system that runs as the program of an image, as our own
  // executable runs Main. An entry is registered under a name; a file is marked with the name,
  // which travels with the file like its resources. The entry runs in the new process and ends
  // it with ExitProcess (the exit code is recorded) or returns, leaving the process running
  // (as an interactive dialog leaves it).
  void AddProgramEntry(const std::string& name, SimProgramEntry entry);
  // Marks the file (made as an executable of version 1.0 when missing) to run the entry.
  void MarkProgramEntry(const std::u16string& imagePath, const std::string& name);
  // Runs the entry for every executable whose bytes are these, wherever a process wrote them:
  // a program that another program carries and writes out is known by its bytes. `is64Bit`:
  // the program is a 64-bit one.
  void MarkProgramContent(std::vector<std::uint8_t> content, const std::string& name, bool is64Bit);
  // Runs in a process that has just been started what its program file does: the entry the
  // file is marked with, else its script: its end on the virtual clock (Advance ends it when
  // its time has passed) and its start callback. It all happens before this returns, so a
  // process that starts another one gets control back only once the new one has run to its end
  // or to its return (the simulation is synchronous). `programPath` is the file whose program
  // runs (a batch file, though cmd.exe is the image).
  void StartProgram(SimProcess& process, const std::u16string& programPath);
  // The administrator whose credentials a standard user gives at the prompt; empty: the
  // caller's own account.
  std::u16string elevationUserSid;
  // The program that opens documents of an extension (upper-cased, with its dot: ".TXT"), or
  // addresses of a protocol (upper-cased, with its colon: "HTTPS:").
  std::map<std::u16string, std::u16string> fileAssociations;

  // The environment new processes start with, keyed by upper-cased name.
  std::map<std::u16string, std::pair<std::u16string, std::u16string>> environment;
  void SetEnvironment(const std::u16string& name, const std::u16string& value);

 private:
  port::OsVersionInfoA versionInfo_;
  bool is64Bit_ = true;
  std::int64_t localMs_ = 0;  // milliseconds since 1601-01-01 in local time
  std::uint64_t tickMs_ = 0;
  SimFileSystem files_;
  SimDesktop desktop_;
  SimFaults faults_;
  SimRegistryTree registry_;
  std::vector<SimUser> users_;
  SimScreen screen_;
  SimUserActions user_;
  std::mt19937 random_{20261213u};
  std::map<std::string, std::weak_ptr<SimMutex>> mutexes_;
  std::vector<std::unique_ptr<SimProcess>> processes_;
  std::uint32_t nextPid_ = 1000;
  std::map<std::string, SimProgramEntry> entries_;  // program entries by name
  // Program entries of executables known by their bytes (MarkProgramContent).
  struct ContentEntry {
    std::vector<std::uint8_t> content;
    std::string name;
    bool is64Bit = false;
  };
  std::vector<ContentEntry> contentEntries_;

  // The file at the path, made as an executable (or a batch file) when it is missing.
  SimNode& ExecutableFile(const std::u16string& imagePath);
};

}  // namespace qoz::sim
