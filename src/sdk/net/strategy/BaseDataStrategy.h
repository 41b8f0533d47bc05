#pragma once
// The data of a strategy reply: the enciphered configuration, its sign and the handle type. The client
// reads only `data`; an empty text counts as none.
#include "engine/io/JsonFields.h"

#include <string>

namespace QM {

struct BaseDataStrategy {
    std::string data;
    std::string sign;
    int handle_type = 0;
};

inline void ReadFields(engine::json::Fields& f, BaseDataStrategy& r) {
    f.Read("data", r.data).Read("sign", r.sign).Read("handle_type", r.handle_type);
}

} // namespace QM
