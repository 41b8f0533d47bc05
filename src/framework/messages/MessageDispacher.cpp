#include "framework/messages/MessageDispacher.h"

#include "framework/messages/Notification.h"

#include <algorithm>
#include <stdexcept>

std::unique_ptr<MessageDispacher> MessageDispacher::dispacher;

MessageDispacher::MessageDispacher() = default;
MessageDispacher::~MessageDispacher() = default;

MessageDispacher& MessageDispacher::Instance() {
    if (!dispacher) dispacher.reset(new MessageDispacher());
    return *dispacher;
}

void MessageDispacher::AddNotification(int notifyId, const DelMessageHandle& handle) {
    if (!handle) return;
    std::shared_ptr<HandleList>& slot = msgDict[notifyId];
    if (!slot) slot = std::make_shared<HandleList>();
    std::vector<DelMessageHandle>& handles = slot->handles;
    // Handles of destroyed owners would otherwise pile up for ids that are rarely sent. Not while a
    // delivery walks the list: removing entries before its position would make it skip a handler.
    if (slot->walking == 0) std::erase_if(handles, [](const DelMessageHandle& h) { return !h.IsAlive(); });
    if (std::find(handles.begin(), handles.end(), handle) != handles.end()) return;
    handles.push_back(handle);
}

void MessageDispacher::ThrowNotImplemented() {
    throw std::logic_error("MessageDispacher::AddNotification(object, callback) is not implemented");
}

void MessageDispacher::RemoveNotification(int notifyId, const DelMessageHandle& handle) {
    auto it = msgDict.find(notifyId);
    if (it == msgDict.end()) return;
    std::shared_ptr<HandleList> list = it->second;
    auto found = std::find(list->handles.begin(), list->handles.end(), handle);
    if (found != list->handles.end()) list->handles.erase(found);
    DropIfEmpty(notifyId, list);
}

void MessageDispacher::SendNotification(int notifyId, Notification& notify) {
    auto it = msgDict.find(notifyId);
    if (it == msgDict.end()) return;
    std::shared_ptr<HandleList> list = it->second;

    struct Walk {
        HandleList& list;
        explicit Walk(HandleList& l) : list(l) { ++list.walking; }
        ~Walk() { --list.walking; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
    } walk(*list);

    for (std::size_t i = 0; i < list->handles.size();) {
        // A copy: the handler may grow the list (moving its elements) or remove itself.
        DelMessageHandle handle = list->handles[i];
        if (!handle.Invoke(notify) && list->walking == 1) {
            // Its owner is gone and nothing ran, so the entry is still at i. Only the outermost walk of
            // a list drops entries: an outer walk of the same id would otherwise skip a live handler.
            list->handles.erase(list->handles.begin() + static_cast<std::ptrdiff_t>(i));
            DropIfEmpty(notifyId, list);
            continue;
        }
        ++i;
    }
}

void MessageDispacher::DropIfEmpty(int notifyId, const std::shared_ptr<HandleList>& list) {
    if (!list->handles.empty()) return;
    auto it = msgDict.find(notifyId);
    if (it != msgDict.end() && it->second == list) msgDict.erase(it);
}

bool MessageDispacher::HasNotification(int notifyId) const { return msgDict.contains(notifyId); }

std::size_t MessageDispacher::HandlerCount(int notifyId) const {
    auto it = msgDict.find(notifyId);
    return it == msgDict.end() ? 0 : it->second->handles.size();
}

void MessageDispacher::Clear() {
    std::unordered_map<int, std::shared_ptr<HandleList>> lists = std::move(msgDict);
    msgDict.clear();
    for (auto& [id, list] : lists) list->handles.clear();
}
