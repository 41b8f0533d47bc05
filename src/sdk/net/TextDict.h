#pragma once
// A small text -> text dictionary that keeps insertion order: the fixed headers of a server client and
// the quality report of a request. Setting a key that is already there replaces its value in place.
// Keys compare exactly.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QM {

class TextDict {
  public:
    using Entry = std::pair<std::string, std::string>;

    TextDict() = default;
    TextDict(std::initializer_list<Entry> entries) {
        for (const auto& [k, v] : entries) Set(k, v);
    }

    void Set(std::string_view key, std::string value) {
        for (auto& e : entries_)
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        entries_.emplace_back(std::string(key), std::move(value));
    }
    // The value, or null when the key is absent.
    const std::string* Find(std::string_view key) const {
        for (const auto& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    bool Remove(std::string_view key) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == key) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    void Clear() { entries_.clear(); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    // The keys in order.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& e : entries_) keys.push_back(e.first);
        return keys;
    }

  private:
    std::vector<Entry> entries_;
};

} // namespace QM
