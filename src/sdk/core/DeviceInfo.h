#pragma once
// Device facts gathered from the app's Java side when the SDK comes up; every game-reward request
// carries the flags, the Android id and the country. Texts the Java side did not answer (the IMEI and
// the country off Android, the OAID until its answer arrives) stay null.
//
// The ids (IMEI, OAID, Android id, MAC) identify the device: they are never logged.
#include <optional>
#include <string>

namespace QM {

struct DeviceInfo {
    bool isVpn = false;
    bool isDebug = false;
    bool isAgency = false;
    bool isRoot = false;
    std::optional<std::string> imei;
    std::optional<std::string> oaid;
    std::string androidId;
    std::string mac; // without ":" separators
    std::optional<std::string> country;
};

} // namespace QM
