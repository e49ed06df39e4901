// The port: every way the system reaches Windows, one narrow interface per concern. The
// system's code receives a Port and never calls Windows itself. platform/win32 implements
// it over the Windows API; platform/sim implements it over a simulated machine.
#pragma once

#include "platform/Accounts.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/Libraries.h"
#include "platform/LocalPolicy.h"
#include "platform/Network.h"
#include "platform/Processes.h"
#include "platform/Programs.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "platform/RestartManager.h"
#include "platform/Security.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "platform/TaskScheduler.h"
#include "platform/UserInterface.h"

namespace qoz {

struct Port {
  port::System& system;
  port::Clock& clock;
  port::Sync& sync;
  port::UserInterface& ui;
  port::Registry& registry;
  port::Security& security;
  port::FileSystem& files;
  port::Resources& resources;
  port::Dialogs& dialogs;
  port::Folders& folders;
  port::Processes& processes;
  port::Accounts& accounts;
  port::Programs& programs;
  port::Libraries& libraries;
  port::Fonts& fonts;
  port::Network& network;
  port::RestartManager& restartManager;
  port::TaskScheduler& tasks;
  port::LocalPolicy& policy;
};

}  // namespace qoz
