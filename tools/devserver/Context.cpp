/*
 * Forwards state reads and changes to the shared store, keyed by the caller's token.
 */
#include "devserver/Context.h"

#include "devserver/UserStateStore.h"

namespace devserver {

nlohmann::json Context::State() const { return store_.Get(token_); }

bool Context::UpdateState(const std::function<void(nlohmann::json&)>& change) {
    return store_.Update(token_, change);
}

} // namespace devserver
