#pragma once
// What a new-player task pays, as the server describes it: award id, kind in the balance codes, currency
// label ("GOLD", "TICKET", ...), amount and the server's further figures. Saved inside each Task and read
// from the task game's state answer.
#include "engine/io/JsonFields.h"

#include <cstdint>
#include <string>

namespace MoneySystem {

struct Award {
    std::string id;
    std::int32_t awardType = 0;
    std::string currency;
    std::int32_t amount = 0;
    std::int32_t extra = 0;
    std::int32_t amountType = 0;
    std::string ac;

    template <class Archive> void Serialize(Archive& ar) {
        ar(id, awardType, currency, amount, extra, amountType, ac);
    }
};

inline void ReadFields(engine::json::Fields& f, Award& r) {
    f.Read("id", r.id)
        .Read("awardType", r.awardType)
        .Read("currency", r.currency)
        .Read("amount", r.amount)
        .Read("extra", r.extra)
        .Read("amountType", r.amountType)
        .Read("ac", r.ac);
}

} // namespace MoneySystem
