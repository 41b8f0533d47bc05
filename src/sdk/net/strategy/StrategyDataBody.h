#pragma once
// The payload of a strategy request, enciphered into StrategyBody::data: the app token, device and app
// facts, the business codes asked for and the business action map, in this order. Texts without a value
// (google_id, user_id, bat_id, brand) are written as JSON null; biz_action is a JSON object in insertion
// order.
//
// It holds the app token and the Android id: never logged, in any form.
#include "sdk/net/RecordWriter.h"
#include "sdk/net/TextDict.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace QM {

struct StrategyDataBody {
    std::optional<std::string> server_flag = "0";
    std::optional<std::string> app_secret;
    std::optional<std::string> google_id;
    std::optional<std::string> android_id;
    std::optional<std::string> channel_code;
    std::optional<std::string> user_id;
    std::optional<std::string> business_codes;
    std::optional<std::string> sdk_version_name;
    std::optional<std::string> bat_id;
    std::optional<std::string> brand;
    std::optional<std::string> country_code_client;
    std::optional<std::string> model;
    std::optional<std::string> os_version_name;
    std::optional<std::string> product_version_code;
    std::optional<std::string> product_version_name;
    TextDict biz_action; // a key set again keeps its place and takes the new value

    void Write(JsonOut& out) const {
        nlohmann::ordered_json action = nlohmann::ordered_json::object();
        for (const auto& [key, value] : biz_action) action[key] = value;
        out.Add("server_flag", server_flag)
            .Add("app_secret", app_secret)
            .Add("google_id", google_id)
            .Add("android_id", android_id)
            .Add("channel_code", channel_code)
            .Add("user_id", user_id)
            .Add("business_codes", business_codes)
            .Add("sdk_version_name", sdk_version_name)
            .Add("bat_id", bat_id)
            .Add("brand", brand)
            .Add("country_code_client", country_code_client)
            .Add("model", model)
            .Add("os_version_name", os_version_name)
            .Add("product_version_code", product_version_code)
            .Add("product_version_name", product_version_name)
            .Add("biz_action", action);
    }
};

} // namespace QM
