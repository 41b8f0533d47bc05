/*
 * Supplies compile-time values only: two floats and string views over literals, so nothing is
 * allocated and nothing can change while the game runs. As static constexpr members they are
 * implicitly inline, and the header can be included in many source files without a definition
 * elsewhere. The views point at storage that lives as long as the program, so copies may be kept
 * freely. Nothing here checks the texts.
 */
#pragma once
// Named constants of the game: reference screen, sound and effect paths, ad places and keys, strategy
// keys, a custom game code and a preference key.
#include <string_view>

class Config {
  public:
    // Reference screen.
    static constexpr float ScreenBaseWidth = 750.0f;
    // With the width this gives a portrait ratio of 750 / 1334, about 0.562; changing one of the
    // two alone changes that ratio.
    static constexpr float ScreenBaseHeight = 1334.0f;

    // Prefix of debug lines (two trailing blanks).
    static constexpr std::string_view DebugKey = "lomaverdin===>>:  ";

    // Sound paths.
    static constexpr std::string_view BackgroundSound = "Sound/start_mode_bgm";
    static constexpr std::string_view ClickBtnSound = "Sound/click_default_btn";
    // The blank after "clear" belongs to the path, here and in the five names that follow;
    // trimming it names a different path.
    static constexpr std::string_view ClearBoxNormalSound = "Sound/clear box_normal";
    static constexpr std::string_view ClearBoxCubeSound = "Sound/clear box_cube";
    static constexpr std::string_view ClearBoxSound1 = "Sound/clear box_1";
    static constexpr std::string_view ClearBoxSound2 = "Sound/clear box_2";
    static constexpr std::string_view ClearBoxSound3 = "Sound/clear box_3";
    static constexpr std::string_view ClearBoxSound4 = "Sound/clear box_4";

    // Effect names.
    static constexpr std::string_view FxPath = "Effect/";
    // The names carry no folder. FxPath ends in a slash, so a plain join gives
    // "Effect/broken_new"; build a std::string first, since two string views cannot be added.
    static constexpr std::string_view FxBroken = "broken_new";
    // The blank before the underscore is part of the name, as in the four star names below.
    static constexpr std::string_view FxStarBlue = "star _blue";
    static constexpr std::string_view FxStarGreen = "star _green";
    static constexpr std::string_view FxStarPurple = "star _purple";
    static constexpr std::string_view FxStarRed = "star _red";
    static constexpr std::string_view FxStarYellow = "star _yellow";
    static constexpr std::string_view FxScore = "scores";
    static constexpr std::string_view FxPlayGood = "wylb";

    // Interstitial ad places.
    static constexpr std::string_view AdBlockRefresh_Interstitial = "插屏-重置";
    // These texts are Chinese, so size() counts bytes and not characters: in UTF-8 this one has 5
    // characters but 13 bytes.
    static constexpr std::string_view AdBlockHammer_Interstitial = "插屏-锤子";
    static constexpr std::string_view AdChangeColor_Interstitial = "插屏-刷子";
    static constexpr std::string_view AdHead_Interstitial = "插屏-头像-返回";
    static constexpr std::string_view AdSet_Interstitial = "插屏-设置-返回";
    static constexpr std::string_view AdTurnTable_Interstitial = "插屏-幸运转盘-关闭";
    static constexpr std::string_view AdSurpriseRedEnvelope_Interstitial = "插屏-惊喜红包-关闭";
    static constexpr std::string_view AdLimitTimeRedEnvelope_Interstitial = "插屏-限时红包-关闭";
    static constexpr std::string_view AdSevenGift_Interstitial = "插屏-七日好礼-关闭";
    static constexpr std::string_view AdGetDouble_Interstitial = "插屏-领取双倍-关闭";
    static constexpr std::string_view AdReceivedSuccess_Interstitial = "插屏-领取成功-关闭";

    // Other ad places.
    static constexpr std::string_view AdWithDraw_Rewarded = "激励-提现";
    static constexpr std::string_view AdSet_Native = "原生-设置";

    // Ad keys.
    static constexpr std::string_view AdBlockRefresh = "block_refresh";
    static constexpr std::string_view AdBlockHammer = "block_hammer";
    static constexpr std::string_view AdChangeColor = "block_colorchange";
    // Constant and text differ in wording here, so search for the text itself when tracing a key.
    static constexpr std::string_view AdItemDown = "block_clickprops";
    static constexpr std::string_view AdBlockAppoen = "block_appopen";

    // Strategy keys.
    static constexpr std::string_view Bubble_Reward_Control = "Bubble_Reward_Control";
    static constexpr std::string_view Eliminate_Score_Control = "Eliminate_Score_Control";
    static constexpr std::string_view Block_Form_Control = "Block_Form_Control";
    static constexpr std::string_view Manual_Setting = "Manual_Setting";
    // This text and the next use lower case and a hyphen, unlike their constants, so a key cannot
    // be derived from its constant's name.
    static constexpr std::string_view Privacy_Switch = "privacy-switch";
    static constexpr std::string_view Function_Switch = "function-switch";
    static constexpr std::string_view ClientSolution = "ClientSolution";
    static constexpr std::string_view OutAppController = "outAppController";

    // Custom game code.
    static constexpr std::string_view Sign = "Sign";

    // Preference key of the stored login status.
    static constexpr std::string_view LoginStatus = "LoginStatus";
};
