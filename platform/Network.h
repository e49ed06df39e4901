// The port's view of the network: whether Windows thinks the machine is online (the Internet
// functions' connection state) and whether a network is up at all (the notification service's
// answer).
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace qoz::port {

// INTERNET_CONNECTION_* flags.
inline constexpr std::uint32_t kInternetConnectionModem = 0x01;
inline constexpr std::uint32_t kInternetConnectionLan = 0x02;
inline constexpr std::uint32_t kInternetConnectionProxy = 0x04;
inline constexpr std::uint32_t kInternetConnectionOffline = 0x20;

// NETWORK_ALIVE_* flags.
inline constexpr std::uint32_t kNetworkAliveLan = 0x1;
inline constexpr std::uint32_t kNetworkAliveWan = 0x2;
inline constexpr std::uint32_t kNetworkAliveAol = 0x4;

// What InternetGetConnectedState answers.
struct ConnectedState {
  bool connected = false;
  std::uint32_t flags = 0;  // INTERNET_CONNECTION_*
};

class Network {
 public:
  virtual ~Network() = default;

  // InternetGetConnectedState(&flags, 0). Not connected when the function is not there.
  virtual ConnectedState InternetGetConnectedState() = 0;

  // IsNetworkAlive(&flags): the NETWORK_ALIVE_* flags of a network that is up. Fails when no
  // network is up (with ERROR_NOT_CONNECTED where Windows names no error), when the call fails
  // or when it is not there.
  virtual Result<std::uint32_t> IsNetworkAlive() = 0;
};

}  // namespace qoz::port
