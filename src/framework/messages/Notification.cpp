/*
 * Implements the payload storage of a bus message and its sending. Setters go through Store and
 * readers through Find, one map per kind of value, and a map stays null until its first write.
 * Send hands the message itself to the bus, so what one handler writes is seen by the handlers
 * after it and by the sender.
 */
#include "framework/messages/Notification.h"

#include "framework/messages/MessageDispacher.h"

#include <utility>

namespace {

template <class D> std::unique_ptr<D> CopyDict(const std::unique_ptr<D>& d) {
    return d ? std::make_unique<D>(*d) : nullptr;
}

// The key is looked up as a view, and a std::string is built from it only when a new entry is
// inserted.
template <class D, class V> void Store(std::unique_ptr<D>& d, std::string_view key, V&& value) {
    if (!d) d = std::make_unique<D>();
    auto it = d->find(key);
    if (it != d->end())
        it->second = std::forward<V>(value);
    else
        d->emplace(std::string(key), std::forward<V>(value));
}

// Returns a pointer into the map, or null when the map or the key is missing. The pointer is
// mutable even from const methods, since a const unique_ptr does not make its target const.
template <class D>
auto Find(const std::unique_ptr<D>& d, std::string_view key) -> decltype(&d->begin()->second) {
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

} // namespace

Notification::Notification(int id) : notifyId(id) {}

Notification::Notification(const Notification& other)
    : notifyId(other.notifyId), contentDict(CopyDict(other.contentDict)), intDict(CopyDict(other.intDict)),
      floatDict(CopyDict(other.floatDict)), stringDict(CopyDict(other.stringDict)) {}

Notification& Notification::operator=(const Notification& other) {
    if (this != &other) {
        // All four maps are copied before this message changes, so a copy that throws leaves it
        // intact. The std::move selects the move assignment; without it this operator would call
        // itself forever.
        Notification copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Notification::~Notification() = default;

void Notification::SetItem(std::string_view key, std::any value) {
    Store(contentDict, key, std::move(value));
}
void Notification::SetInt(std::string_view key, std::int32_t value) { Store(intDict, key, value); }
void Notification::SetFloat(std::string_view key, float value) { Store(floatDict, key, value); }
void Notification::SetString(std::string_view key, std::string value) {
    Store(stringDict, key, std::move(value));
}

std::any* Notification::FindItem(std::string_view key) { return Find(contentDict, key); }
const std::any* Notification::FindItem(std::string_view key) const { return Find(contentDict, key); }

std::any Notification::GetItem(std::string_view key) const {
    const std::any* v = FindItem(key);
    return v ? *v : std::any();
}

std::int32_t Notification::GetInt(std::string_view key) const {
    const std::int32_t* v = Find(intDict, key);
    return v ? *v : 0;
}

float Notification::GetFloat(std::string_view key) const {
    const float* v = Find(floatDict, key);
    return v ? *v : 0.0f;
}

std::string Notification::GetString(std::string_view key) const {
    const std::string* v = Find(stringDict, key);
    return v ? *v : std::string();
}

void Notification::Send() { MessageDispacher::Instance().SendNotification(notifyId, *this); }
