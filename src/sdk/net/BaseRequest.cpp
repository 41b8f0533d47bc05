/*
 * Draws a record's number once, at construction; a copy keeps the same text.
 */
#include "sdk/net/BaseRequest.h"

#include "engine/core/Random.h"

namespace QM {

BaseRequest::BaseRequest() : random(std::to_string(engine::Random::Range(0, 999999))) {}

} // namespace QM
