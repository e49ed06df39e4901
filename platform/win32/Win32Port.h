// The Windows implementation of the port, one per process.
#pragma once

#include "platform/Port.h"
#include "platform/win32/Win32Accounts.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32Dialogs.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Folders.h"
#include "platform/win32/Win32Fonts.h"
#include "platform/win32/Win32Libraries.h"
#include "platform/win32/Win32LocalPolicy.h"
#include "platform/win32/Win32Network.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32Programs.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Resources.h"
#include "platform/win32/Win32RestartManager.h"
#include "platform/win32/Win32Security.h"
#include "platform/win32/Win32Sync.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32TaskScheduler.h"
#include "platform/win32/Win32UserInterface.h"

namespace qoz::win32 {

// Owns every Windows service by value and builds one Port over them. Members are constructed in
// declaration order and destroyed in reverse, so the order of the fields below matters.
class Win32Port {
 public:
  Win32Port() = default;
  // Neither copied nor assigned, so the services and the Port built over them live and die with
  // this one object.
  Win32Port(const Win32Port&) = delete;
  Win32Port& operator=(const Win32Port&) = delete;

  // The reference stays valid only while this Win32Port exists.
  Port& port() { return port_; }

 private:
  Win32System system_;
  Win32Clock clock_;
  Win32Sync sync_;
  Win32UserInterface ui_;
  Win32Registry registry_;
  Win32Security security_;
  // files_ is constructed from system_, which is ready only because system_ is declared above it.
  // Moving system_ lower would hand over an object not yet constructed; the same holds for
  // libraries_ and fonts_.
  Win32FileSystem files_{system_};
  Win32Resources resources_;
  Win32Dialogs dialogs_;
  Win32Folders folders_;
  Win32Processes processes_;
  Win32Accounts accounts_;
  Win32Programs programs_;
  Win32Libraries libraries_{system_};
  Win32Fonts fonts_{system_};
  Win32Network network_;
  Win32RestartManager restartManager_;
  Win32TaskScheduler tasks_;
  Win32LocalPolicy policy_;
  // Declared last, so all nineteen services exist before port_ is constructed and are destroyed
  // only after it.
  Port port_{system_,    clock_,   sync_,           ui_,        registry_, security_, files_,
             resources_, dialogs_, folders_,        processes_, accounts_, programs_, libraries_,
             fonts_,     network_, restartManager_, tasks_,     policy_};
};

}  // namespace qoz::win32
