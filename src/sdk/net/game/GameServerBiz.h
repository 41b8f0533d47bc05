#pragma once
// The device block of every reward-game request: the app's version name and code, its channel, the
// device's country and Android id, and the device flags. Texts not set go out as JSON null.
//
// `white_list` is the Android id, a device id: never logged.
#include "sdk/net/RecordWriter.h"

#include <optional>
#include <string>

namespace QM {

struct GameServerBiz {
    std::optional<std::string> productversionname;
    std::optional<std::string> productversioncode;
    std::optional<std::string> channel;
    std::optional<std::string> country_code_client;
    std::optional<std::string> white_list;
    bool is_root = false;
    bool is_agency = false;
    bool is_debug = false;
    bool is_vpn = false;

    void Write(JsonOut& out) const {
        out.Add("productversionname", productversionname)
            .Add("productversioncode", productversioncode)
            .Add("channel", channel)
            .Add("country_code_client", country_code_client)
            .Add("white_list", white_list)
            .Add("is_root", is_root)
            .Add("is_agency", is_agency)
            .Add("is_debug", is_debug)
            .Add("is_vpn", is_vpn);
    }
};

} // namespace QM
