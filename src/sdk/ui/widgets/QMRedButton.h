#pragma once
// The balance button placed in the app's screens: shows the coin balance in yuan ("4.50元") and keeps
// it current from the SDK's balance event; a click opens the withdrawal page.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class Text;
}

namespace QM {

class QMRedButton : public engine::Component {
    ENGINE_COMPONENT(QMRedButton)

  public:
    QMRedButton() = default;
    QMRedButton(const QMRedButton& other) : engine::Component(other), balanceText(other.balanceText) {}

    // Template field: the label.
    engine::Ref<engine::Text> balanceText;

    // Coins (1/10000 yuan) as the label shows them: yuan with two decimals and "元".
    static std::string FormatBalance(float coins);

    void RemapReferences(const engine::CloneMap& map) override;

  protected:
    // Listens to the balance event, shows the current balance and binds the click.
    void Start() override;
    // Stops listening, so the bus keeps nothing of a button that is gone.
    void OnDestroy() override;

  private:
    void OnBalanceChanged(float coins);
    void ShowBalance(float coins);

    bool listening_ = false;
};

} // namespace QM
