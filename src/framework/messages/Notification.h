#pragma once
// One message of the game's bus: its id (a LanternEvent constant) and typed payload values under text
// keys. Objects are boxed in std::any; ints, floats and texts have maps of their own, so "count" as an
// int and "count" as an object are two values. Each map is created by the first write of its kind;
// reads never create one, and a missing key reads as an empty std::any, 0, 0 or "".
//
// A message may be sent any number of times and changed between sends. Handlers receive the message
// itself (not a copy) while Send runs.
//
//     Notification n(LanternEvent::ShowTips);
//     n.SetString("Tips", "金币不足");
//     n.Send();
//
//     void MainPanel::OnShowTips(Notification& n) {
//         if (auto* box = n.GetItemAs<engine::Ref<ItemBox>>("dragItem")) ...
//     }
// Main thread only.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class Notification {
  public:
    explicit Notification(int id);
    Notification(const Notification& other);
    Notification& operator=(const Notification& other);
    Notification(Notification&&) noexcept = default;
    Notification& operator=(Notification&&) noexcept = default;
    ~Notification();

    int NotifyId() const { return notifyId; }

    // Store a value; an existing key of the same kind is overwritten. Texts belong in SetString: a
    // string literal given to SetItem is boxed as a `const char*`.
    void SetItem(std::string_view key, std::any value);
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string value);

    // A copy of the stored object, or an empty std::any when the key is missing.
    std::any GetItem(std::string_view key) const;
    // The stored object when it holds exactly a T, else null. The pointer is valid until the key is
    // written again or the message is destroyed.
    template <class T> T* GetItemAs(std::string_view key) { return std::any_cast<T>(FindItem(key)); }
    template <class T> const T* GetItemAs(std::string_view key) const {
        return std::any_cast<T>(FindItem(key));
    }
    bool HasItem(std::string_view key) const { return FindItem(key) != nullptr; }

    std::int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;

    // Delivers this message at once to every handler registered for its id (MessageDispacher).
    // A handler's exception passes through to the caller.
    void Send();

  private:
    template <class V> using Dict = std::map<std::string, V, std::less<>>;

    std::any* FindItem(std::string_view key);
    const std::any* FindItem(std::string_view key) const;

    int notifyId;
    std::unique_ptr<Dict<std::any>> contentDict;
    std::unique_ptr<Dict<std::int32_t>> intDict;
    std::unique_ptr<Dict<float>> floatDict;
    std::unique_ptr<Dict<std::string>> stringDict;
};
