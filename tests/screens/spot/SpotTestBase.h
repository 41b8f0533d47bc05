#pragma once
// Base of the check-in and quiz panel tests: the reward pop-up tests' setting (real templates, the local
// reward server, the simulated Java side) without the main screen, whose part is played by recording the
// bus messages the panels send. The game client is a recording one that forwards every request to the
// local server, so that a test sees when a claim left among the panel's other steps.
#include "screens/popup/PopupTestBase.h"

#include "framework/messages/Notification.h"
#include "framework/ui/EnumUI.h"
#include "sdk/net/GameNet.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIPanel;

namespace Parlor {
class DataService;
class PlayerData;
} // namespace Parlor

namespace spot_test {

// A game client that notes every award claim (its extension fields) before sending it on.
class RecordingGameNet : public QM::GameNet {
    ENGINE_COMPONENT(RecordingGameNet)

  public:
    struct Claim {
        std::string gameCode;
        std::optional<std::string> cityId, punchId;
    };
    std::vector<Claim> claims;
    // Called with each claim as it leaves.
    std::function<void(const Claim&)> onClaim;

    void FetchGameAward(const std::string& gameCode, FetchGameComplete done,
                        std::shared_ptr<QM::GameServerRequestExtends> extends) override;
};

class SpotTestBase : public popup_test::PopupTestBase {
  protected:
    void SetUp() override;
    void TearDown() override;
    bool OpensMainScreen() const override { return false; }

    Parlor::DataService& ds();
    Parlor::PlayerData& pd();
    // Makes city `level` current (as a city change does) with `checkIns` check-ins and `clockCount`.
    void PlaceInCity(int level, int checkIns, int clockCount);

    // Opens a screen with an empty argument array and runs a frame.
    UIPanel* Open(EnumUI id);
    static bool IsOpen(EnumUI id);

    // Records every message of these ids from now on, in order, into `sent`.
    void Record(std::initializer_list<int> ids);
    std::vector<int> SentIds() const;
    std::vector<Notification> SentOf(int id) const;

    // Effect sources playing the clip now.
    static std::size_t Playing(std::string_view clip);
    // The sprite path of the image at "Canvas/UIRoot/PopupLayer/" + relative ("<none>" without one).
    std::string SpriteOf(std::string_view relative);

    std::vector<Notification> sent;
    RecordingGameNet* net = nullptr;
};

} // namespace spot_test
