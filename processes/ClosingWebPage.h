// The web page the definition names for the end of the uninstall: opened in the default web
// browser when the user closes the completion dialog with OK, and only while the machine is
// online.
#pragma once

#include <string>

namespace qoz {

struct RunContext;

// The file whose association names the web browser, written into the given folder and deleted
// again at once.
inline constexpr char16_t kBrowserProbeFile[] = u"\\qoziurpa.html";

// Whether the machine is online, and how ("Offline", "LAN", "Modem", "Proxy" or empty).
struct InternetConnection {
  bool connected = false;
  std::u16string text;
};
InternetConnection CheckInternetConnection(RunContext& run);

// An address that can only open a web page: "http://" or "https://" (any case) followed by a
// host, without blanks, quotation marks or control characters that could carry arguments.
bool IsWebPageAddress(const std::u16string& address);

// Opens the page in the program that opens web pages (found through a probe file written into
// `folder`), or hands the address to the shell when there is none. Nothing is opened offline
// when `onlyWhenOnline`, nor for an address that is not a web page's. While the run acts for the
// user logged on at the console, the page opens as that user, never in the administrator's
// browser. Nothing is reported.
void OpenClosingWebPage(RunContext& run, const std::u16string& address,
                        const std::u16string& folder, bool onlyWhenOnline);

}  // namespace qoz
