#include "processes/ClosingWebPage.h"

#include "base/Text.h"
#include "core/RunContext.h"
#include "files/FileOperations.h"
#include "files/TextFiles.h"
#include "processes/RunProgram.h"
#include "processes/StartAsLoggedOnUser.h"

namespace qoz {
namespace {

// The connection's name: each flag in turn is compared with the connected state, and the first
// that agrees names it (so a connected machine is named by its first flag that is set, an
// unconnected one by its first flag that is clear).
std::u16string ConnectionText(bool connected, std::uint32_t flags) {
  struct Named {
    std::uint32_t flag;
    const char16_t* text;
  };
  constexpr Named kNames[] = {{port::kInternetConnectionOffline, u"Offline"},
                              {port::kInternetConnectionLan, u"LAN"},
                              {port::kInternetConnectionModem, u"Modem"},
                              {port::kInternetConnectionProxy, u"Proxy"}};
  for (const Named& named : kNames)
    if (connected == ((flags & named.flag) != 0)) return named.text;
  return u"";
}

// The program that opens web pages on this machine, or empty text.
std::u16string FindWebBrowser(RunContext& run, const std::u16string& folder) {
  const std::u16string probe = folder + kBrowserProbeFile;
  const int number = FreeFileNumber(run);
  try {
    OpenForOutput(run, probe, number, 0, false);
    WriteText(run, number, u"<HTML>");
    CloseFile(run, number);
  } catch (const FileError&) {
    CloseFile(run, number);
  }
  run.port.ui.PumpWaitingMessages();
  const auto browser = run.port.programs.FindExecutableW(probe);
  try {
    (void)Kill(run, probe);
  } catch (const FileError&) {
    // Not written, or already gone.
  }
  return browser.ok() ? Trim(CutAtNul(browser.value)) : u"";
}

// Opens the page as the logged-on user: in the browser, or through the shell of the user's
// session (the Explorer opens an address in the user's default browser).
void OpenAsLoggedOnUser(RunContext& run, const std::u16string& browser,
                        const std::u16string& address) {
  const std::u16string program =
      browser.empty() ? run.folders.WindowsFolder + u"\\explorer.exe" : browser;
  (void)StartAsLoggedOnUser(run, u"\"" + program + u"\" " + address, u"", false, false);
}

}  // namespace

InternetConnection CheckInternetConnection(RunContext& run) {
  InternetConnection connection;
  const port::ConnectedState state = run.port.network.InternetGetConnectedState();
  connection.connected = state.connected;
  connection.text = ConnectionText(state.connected, state.flags);
  if (connection.connected) return connection;
  const auto alive = run.port.network.IsNetworkAlive();
  if (!alive.ok()) return connection;
  connection.connected = true;
  if (alive.value == port::kNetworkAliveLan)
    connection.text = u"LAN";
  else if (alive.value == port::kNetworkAliveWan || alive.value == port::kNetworkAliveAol)
    connection.text = u"Modem";
  return connection;
}

bool IsWebPageAddress(const std::u16string& address) {
  const std::u16string upper = UpperCase(address);
  std::size_t host = 0;
  if (StartsWith(upper, u"HTTP://"))
    host = 7;
  else if (StartsWith(upper, u"HTTPS://"))
    host = 8;
  else
    return false;
  if (address.size() <= host || address[host] == u'/') return false;
  for (const char16_t c : address)
    if (c <= u' ' || c == u'"' || c == 0x7F) return false;
  return true;
}

void OpenClosingWebPage(RunContext& run, const std::u16string& address,
                        const std::u16string& folder, bool onlyWhenOnline) {
  if (!IsWebPageAddress(address)) return;
  const InternetConnection connection = CheckInternetConnection(run);
  if (onlyWhenOnline && (!connection.connected || connection.text == u"Offline")) return;

  const std::u16string browser = FindWebBrowser(run, folder);
  const LoggedOnUserState& user = run.loggedOnUser;
  if (user.ActForLoggedOnUser) {
    // Without the user's token the page is not opened: never as the administrator.
    if (user.LoggedOnUserToken != 0) OpenAsLoggedOnUser(run, browser, address);
    return;
  }
  if (!browser.empty())
    (void)RunProgram(run, u"\"" + browser + u"\"", address, u"", false, port::kSwShowNormal, false,
                     kLaunchShellExecute, 0);
  else
    (void)RunProgram(run, address, u"", u"", false, port::kSwShowNormal, false, kLaunchShellExecute,
                     0);
}

}  // namespace qoz
