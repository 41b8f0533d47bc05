/*
 * Most calls fill a request record, start it on the shared pipeline and unpack the typed reply in
 * a lambda that owns the caller's callback. A login reply stores the static token, which the
 * pipeline reads while building headers, so a request whose headers are already built keeps the
 * earlier one. The balance call also feeds the game through BalanceSink, while the withdrawal and
 * binding calls just pass on what the reply carried. Init has to run before the first request,
 * since it fills the header list that requests copy.
 */
#include "sdk/net/OxaNet.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "sdk/ads/Utils.h"
#include "sdk/config/QMConfig.h"
#include "sdk/core/BalanceSink.h"
#include "sdk/core/DeviceUtil.h"
#include "sdk/net/BaseRequest.h"
#include "sdk/net/RecordWriter.h"
#include "sdk/net/account/AccountResponse.h"
#include "sdk/net/account/LoginRequestModel.h"
#include "sdk/net/account/LoginResponse.h"
#include "sdk/net/account/WXResponse.h"
#include "sdk/net/account/WithdrawLimitResponseModel.h"
#include "sdk/net/account/WithdrawListRequest.h"
#include "sdk/net/account/WithdrawRequestModel.h"
#include "sdk/net/account/WithdrawResponseModel.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace QM {

namespace {

constexpr const char* kGold = "GOLD";
constexpr const char* kYuanbao = "YUANBAO";
constexpr int kGoldAwardType = 0;
constexpr int kYuanbaoAwardType = 3;

// A binding or daily-task call: no record, so no body and an empty sign.
void StartCodeRequest(OxaNet& net, const std::string& api, const std::string& code,
                      OxaNet::BindWXComplete complete) {
    // The null record selects the pipeline's branch without a body, and the code travels in the
    // query instead. `api` must therefore end in "?", as both binding and daily-task paths do.
    // Encoding keeps a "&" or "=" inside the code from splitting the query.
    net.StartRequest<WXResponse>(
        nullptr, api + "code=" + QueryOut::Encode(code),
        [complete = std::move(complete)](bool success, WXResponse response) {
            if (complete) complete(success, response.data);
        },
        OxaNet::METHOD_POST);
}

} // namespace

void OxaNet::Init() {
    // No Authorization entry is set here, so BuildHeaders appends the current token to each
    // request; a non-empty fixed entry would take its place and miss later logins.
    HeaderDict.Set("Content-Type", "application/json");
    HeaderDict.Set("productversionname", DeviceUtil::GetVersionName());
    HeaderDict.Set("productversioncode", std::to_string(DeviceUtil::GetVersionCode()));
    HeaderDict.Set("channel", Vel::Lumo::Utils::GetChannelName());
}

std::string OxaNet::GetUrl() {
    // Looked up on each call, so a changed address takes effect with the next request.
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    return config ? config->oxaUrl : std::string();
}

std::string OxaNet::FormatTimeZone(int utcOffsetMinutes) {
    // The digits come from the magnitude and the sign from the original value, because dividing a
    // negative offset would put minus signs into both numbers. An offset of -210 gives 3 and 30,
    // hence "GMT-03:30"; 330 gives "GMT+05:30".
    const int magnitude = std::abs(utcOffsetMinutes);
    char buf[16];
    std::snprintf(buf, sizeof buf, "GMT%c%02d:%02d", utcOffsetMinutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return buf;
}

void OxaNet::Login(LoginComplete loginComplete) {
    auto request = std::make_shared<LoginRequestModel>();
    std::shared_ptr<QMConfig> config = QMConfig::Instance();
    // A missing configuration or delegate does not stop the login; the fields they would fill keep
    // their defaults.
    if (config) request->appkey = config->basicsConfig.appKey;
    if (oxaDelegate) {
        const DeviceInfo device = oxaDelegate->GetDeviceInfo();
        request->aid = device.androidId;
        request->country = device.country;
    }
    request->timezone = FormatTimeZone(GetRuntime().GetClock().UtcOffsetMinutes());
    request->gaid.clear();

    StartRequest<LoginResponse>(
        std::move(request), API_LOGIN,
        [complete = std::move(loginComplete)](bool success, LoginResponse response) {
            std::shared_ptr<UserInfo> user;
            // Taken from a failed reply as well, so the callback may get a user record with
            // success false, without the fields copied below.
            if (response.data) user = response.data->userInfo;
            // A reply without data or token cannot sign the visitor in.
            if (success && (!response.data || response.data->token.empty())) {
                engine::Log::Warning("OxaNet: 登录回复缺少token");
                success = false;
            }
            if (success) {
                // The check above has turned a reply without data into a failure, so `data` is
                // present here.
                const LoginResponseData& data = *response.data;
                // Stored before the callback runs, so that requests started from it already carry
                // the new token.
                token = data.token;
                // A reply may hold a token but no user record. The fresh record takes the copied
                // fields, so a successful login never hands null to the callback.
                if (!user) user = std::make_shared<UserInfo>();
                user->uk = data.uk;
                user->thirdPartType = data.thirdPartType;
                user->activeDay = data.activeDay;
                user->loginTimeStamp = data.loginTimeStamp;
            }
            if (complete) complete(success, std::move(user));
        },
        METHOD_POST);
}

void OxaNet::FetchBalance(FetchBalanceComplete fetchBalanceComplete) {
    // An empty record is passed rather than null because a GET with a record is signed, while null
    // would send an empty sign.
    StartRequest<AccountResponse>(
        std::make_shared<BaseRequest>(), API_ACCOUNT,
        [complete = std::move(fetchBalanceComplete)](bool success, AccountResponse response) {
            // A failed call returns before the push, so the balances the game already holds are
            // left alone.
            if (!success) {
                if (complete) complete(false, {});
                return;
            }
            std::vector<BalanceInfo> balances;
            for (const CNAccountData& entry : response.data) {
                // Asset names are matched exactly. Entries YUANBAO 3, another asset 7 and GOLD 100
                // become two balances: type 3 with amount 3, then type 0 with amount 100.
                BalanceInfo info;
                if (entry.coinAssetType == kGold)
                    info.awardType = kGoldAwardType;
                else if (entry.coinAssetType == kYuanbao)
                    info.awardType = kYuanbaoAwardType;
                else
                    continue; // an asset the game does not keep
                info.currency = entry.coinAssetType;
                info.amount = entry.currentCoin;
                balances.push_back(info);
            }
            // Pushed before the callback, so the game has been handed the balances by the time the
            // caller reacts; a reply without known assets pushes an empty list.
            BalanceSink::Push(balances);
            if (complete) complete(true, balances);
        },
        METHOD_GET);
}

void OxaNet::FetchWithdrawList(const std::string& paymentType,
                               FetchWithdrawListComplete fetchWithdrawListComplete,
                               const std::string& costAssetType) {
    // With GET the record becomes the query, appended directly to the path, which is why the path
    // constant ends in "?".
    auto request = std::make_shared<WithdrawListRequest>();
    request->paymentType = paymentType;
    request->assetType = 0;
    request->costAssetType = costAssetType;
    StartRequest<WithdrawLimitResponseModel>(
        std::move(request), API_WITHDRAW_LIST,
        [complete = std::move(fetchWithdrawListComplete)](bool success, WithdrawLimitResponseModel response) {
            if (complete) complete(success, response.data);
        },
        METHOD_GET);
}

void OxaNet::FetchWithdrawHistory(FetchWithdrawListComplete fetchWithdrawListComplete) {
    StartRequest<WithdrawLimitResponseModel>(
        std::make_shared<BaseRequest>(), API_WITHDRAW_HISTORY,
        [complete = std::move(fetchWithdrawListComplete)](bool success, WithdrawLimitResponseModel response) {
            if (complete) complete(success, response.data);
        },
        METHOD_GET);
}

void OxaNet::RequestWithdraw(const std::string& account, const std::string& name, float amount,
                             const std::string& paymentType, FetchWithdrawCallback fetchWithdrawCallback) {
    // With POST the record is sent as the body, so the account and name stay out of the URL.
    auto request = std::make_shared<WithdrawRequestModel>();
    request->paymentAccount = account;
    request->paymentName = name;
    request->paymentAmount = amount;
    request->paymentTypeCode = paymentType;
    StartRequest<WithdrawResponseModel>(
        std::move(request), API_WITHDRAW,
        [complete = std::move(fetchWithdrawCallback)](bool success, WithdrawResponseModel response) {
            // Success comes from the reply's code alone, so a callback has to check the record for
            // null as well.
            if (complete) complete(success, response.data);
        },
        METHOD_POST);
}

void OxaNet::BindWXCode(const std::string& code, BindWXComplete bindWXComplete) {
    StartCodeRequest(*this, API_BIND_WX, code, std::move(bindWXComplete));
}

void OxaNet::DailyTask(const std::string& code, BindWXComplete bindWXComplete) {
    engine::Log::Info("BindWXCode");
    StartCodeRequest(*this, API_DAILYTASK, code, std::move(bindWXComplete));
}

} // namespace QM
