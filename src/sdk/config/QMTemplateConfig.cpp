/*
 * Loads the reward screens' settings from their own JSON asset and caches them apart from
 * QMConfig's. Instance() hands config_asset::Read a reader that starts at the QMTemplateConfig
 * overload of ReadFields; the lists are filled element by element through the TaskInfo, PropInfo
 * and CdRedInfo overloads, and ReadValue converts the enum member. A wrong value in one element
 * ends the whole load, so the caller gets null rather than a shorter list.
 */
#include "sdk/config/QMTemplateConfig.h"

#include "sdk/config/QMConfig.h"

#include "engine/io/JsonFields.h"

namespace QM {

std::shared_ptr<QMTemplateConfig> QMTemplateConfig::instance;

using engine::json::Fields;

// Numbers and names are both accepted: 1, "1" and "Auto" all give Auto. Names are compared
// exactly, so "auto" is refused, and so are 2, 1.0 and true.
static void ReadValue(const nlohmann::json& v, QMCDRedType& out) {
    if (v.is_number_integer() || v.is_number_unsigned()) {
        // An unsigned value too large for int64 turns negative here, so it cannot pass as 0 or 1.
        const auto n = v.get<std::int64_t>();
        if (n == 0 || n == 1) {
            // The cast relies on Fix being 0 and Auto being 1 in the enum. The text branch names
            // the enumerators instead, so renumbering them would make the two forms disagree.
            out = static_cast<QMCDRedType>(n);
            return;
        }
    } else if (v.is_string()) {
        const std::string& name = v.get_ref<const std::string&>();
        if (name == "Fix" || name == "0") {
            out = QMCDRedType::Fix;
            return;
        }
        if (name == "Auto" || name == "1") {
            out = QMCDRedType::Auto;
            return;
        }
    }
    // The value's place in the asset is not known here, so the text gives only what was expected
    // and what kind arrived.
    throw engine::json::FieldError("expected 0, 1, \"Fix\" or \"Auto\", got " +
                                   engine::json::DescribeKind(v));
}

static void ReadFields(Fields& f, TaskInfo& t) { f.Read("taskType", t.taskType); }

static void ReadFields(Fields& f, PropInfo& p) {
    f.Read("Id", p.Id);
    config_asset::ReadSprite(f, "propSprite", p.propSprite);
}

static void ReadFields(Fields& f, CdRedInfo& c) {
    f.Read("Id", c.Id)
        .Read("type", c.type)
        .Read("autoStartCd", c.autoStartCd)
        .Read("title", c.title)
        .Read("content", c.content)
        .Read("tips", c.tips)
        .Read("cdRedVideoAdId", c.cdRedVideoAdId)
        .Read("cdRedDoubleVideoAdId", c.cdRedDoubleVideoAdId)
        .Read("cdRedNativeAdId", c.cdRedNativeAdId)
        .Read("cdRedNativeDoubleAdId", c.cdRedNativeDoubleAdId)
        .Read("cdRedInsAdId", c.cdRedInsAdId);
}

// Names must equal the asset's keys letter for letter, including the spelling "daliy". A key
// renamed on one side only raises no error: the member keeps its default.
static void ReadFields(Fields& f, QMTemplateConfig& c) {
    f.Read("normalRedPreload", c.normalRedPreload)
        .Read("normalRedTitle", c.normalRedTitle)
        .Read("normalRedTips", c.normalRedTips)
        .Read("normalRedVideoAdId", c.normalRedVideoAdId)
        .Read("normalRedDoubleVideoAdId", c.normalRedDoubleVideoAdId)
        .Read("normalRedNativeAdId", c.normalRedNativeAdId)
        .Read("normalRedNativeDoubleAdId", c.normalRedNativeDoubleAdId)
        .Read("normalRedInsAdId", c.normalRedInsAdId)
        .Read("randomRedPreload", c.randomRedPreload)
        .Read("randomRedVideoAdId", c.randomRedVideoAdId)
        .Read("randomRedDoubleVideoAdId", c.randomRedDoubleVideoAdId)
        .Read("randomRedNativeAdId", c.randomRedNativeAdId)
        .Read("randomRedNativeDoubleAdId", c.randomRedNativeDoubleAdId)
        .Read("randomRedInsAdId", c.randomRedInsAdId)
        .Read("daliyTaskDoubleVideoAdId", c.daliyTaskDoubleVideoAdId)
        .Read("daliyTaskNativeAdId", c.daliyTaskNativeAdId)
        .Read("daliyTaskNativeDoubleAdId", c.daliyTaskNativeDoubleAdId)
        .Read("daliyTaskInsAdId", c.daliyTaskInsAdId)
        .Read("taskInfos", c.taskInfos)
        .Read("turntableVideoId", c.turntableVideoId)
        .Read("turntableDoubleVideoId", c.turntableDoubleVideoId)
        .Read("turntableExchangeVideoId", c.turntableExchangeVideoId);
    config_asset::ReadSprite(f, "turntablePropSprite", c.turntablePropSprite);
    f.Read("propInfos", c.propInfos)
        .Read("cdRedInfos", c.cdRedInfos)
        .Read("withdrawNativeAdId", c.withdrawNativeAdId)
        .Read("withdrawShareText", c.withdrawShareText)
        .Read("withdrawDefaultName", c.withdrawDefaultName);
    config_asset::ReadSprite(f, "withdrawDefaultAvatar", c.withdrawDefaultAvatar);
    f.Read("withdrawQQ", c.withdrawQQ)
        .Read("registerAwardEnable", c.registerAwardEnable)
        .Read("registerAwardAuto", c.registerAwardAuto)
        .Read("registerNativeAdId", c.registerNativeAdId)
        .Read("registerNativeDoubleAdId", c.registerNativeDoubleAdId)
        .Read("registerTitle", c.registerTitle)
        .Read("registerContent", c.registerContent);
}

std::shared_ptr<QMTemplateConfig> QMTemplateConfig::Instance() {
    if (instance) return instance;
    // Reading into a new object keeps a failed load from leaving half-read lists in the cache.
    auto loaded = std::make_shared<QMTemplateConfig>();
    if (!config_asset::Read("QMTemplateConfig", [&](Fields& f) { ReadFields(f, *loaded); })) return nullptr;
    instance = std::move(loaded);
    return instance;
}

// QMConfig's cache is separate and needs its own reset.
void QMTemplateConfig::ResetForTests() { instance.reset(); }

} // namespace QM
