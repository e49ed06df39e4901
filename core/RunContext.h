// Everything one run of the program knows: the port it works through and the program-wide
// state that every step reads. There are no globals; a test runs many of these side by side,
// each on its own simulated machine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/AccountState.h"
#include "core/FileLayerSettings.h"
#include "core/FileRedirection.h"
#include "core/LanguageRecord.h"
#include "core/LauncherState.h"
#include "core/LoggedOnUser.h"
#include "core/NamedMutexes.h"
#include "core/OwnProgram.h"
#include "core/ProcessList.h"
#include "core/RegistryState.h"
#include "core/SystemFolders.h"
#include "core/UninstQuestionState.h"
#include "core/UninstallProgressState.h"
#include "core/WindowsVersion.h"
#include "definition/DefinitionSections.h"
#include "definition/UninstallDefinition.h"
#include "platform/Port.h"
#include "platform/journal/ActionJournal.h"

namespace qoz {

struct RunContext {
  explicit RunContext(Port& p) : port(p) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  Port& port;
  // The journal of the run's changes, when the port keeps one (the program's own entry points
  // give it a journaling port); the file it goes to, empty for none.
  journal::ActionJournal* journal = nullptr;
  std::u16string JournalFile;

  WindowsVersion windows;
  OwnProgram own;
  std::u16string CommandArguments;  // the argument text, trimmed
  bool ClearTypeEnabled = false;
  bool RelaunchPending = false;  // the copying run is about to start its working copy
  bool SequenceRunning = false;  // the uninstall sequence is at work: no close request stops it
  FileLayerSettings files;
  NamedMutexTable mutexes;
  FileRedirectionState redirection;
  AccountState accounts;            // who runs the uninstaller, who is at the console
  LoggedOnUserState loggedOnUser;   // acting for the user at the console
  ProcessListState processes;       // the listed processes and those marked for termination
  LauncherState launcher;           // the last exit code and programs left running
  RegistryState registry;           // the current registry view and the last value read
  UninstQuestion question;          // the confirmation dialog and the run settings
  UninstallProgressState progress;  // the progress bar that replaces the dialog's buttons

  // The chosen language, its font settings and texts.
  LanguageRecord CurrentLanguage;

  UninstallDefinition definition;       // the definition file, as the reader parsed it
  DefinitionReading definitionReading;  // the reader's lines, until they are released
  SystemFolders folders;                // the Windows folders, found at start
  std::int16_t RebootState = 0;         // 0 no restart needed, 1 recommended, 2 required
  bool KeepOwnExecutable = false;       // the running program stays at the next restart
  bool OwnRemovalScheduled = false;     // the running program's removal at the restart is asked
  // What the run does just before it ends, whichever way (EndProgram runs it once); set by the
  // run mode, empty for nothing.
  std::function<void()> BeforeEnd;
  std::u16string
      ProgramFolderName;  // the program folder's last name, when it has a VirtualStore copy
  std::u16string VirtualStoreRoot;                  // the folder that holds that copy, or empty
  std::vector<std::u16string> PendingAtRebootList;  // paths scheduled for the next restart
  std::vector<std::u16string> LockedFolderList;     // folders not removed: something holds them
  std::vector<std::u16string> SetupCreatedFolders;  // folders the installer made, outside the
                                                    // program folder
  // After the patch-order check refused: the patch that must go first, by name and version,
  // empty when it is not known by name, or "*" when this patch can never go alone.
  std::u16string BlockingPatchName;
  bool RemoveVirtualStoreCopy = false;  // a file went from the VirtualStore copy: it goes too
  // When the installation finished, as a file time (files/InstallationTime.h); 0 when it is
  // not known.
  std::uint64_t InstallationFinished = 0;
  // System files in use: the helper's folder for the run (its number 0 until the first one,
  // empty when no folder only administrators can change was found) and the folder the
  // platform's folder was made under; whether the helper was prepared (or given up on).
  std::int32_t InUseFolderNumber = 0;
  std::u16string InUseFolder;
  std::u16string InUseBaseFolder;
  bool RestartHelperPrepared = false;
  // The lines of the run's list of in-use system files as it was last written whole, its two
  // header lines included; empty before the first.
  std::vector<std::u16string> InUseListLines;
};

}  // namespace qoz
