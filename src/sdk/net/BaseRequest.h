#pragma once
// Base of every request record: a random number drawn at construction, written after the record's own
// members (in the JSON body and in the GET query alike). Plain data: a derived record writes its own
// members and then calls the base's Write / WriteQuery; the pipeline writes a record by its static type.
#include "sdk/net/RecordWriter.h"

#include <string>

namespace QM {

class BaseRequest {
  public:
    // Decimal text of a uniform integer from 0 to 999998.
    std::string random;

    BaseRequest();

    void Write(JsonOut& out) const { out.Add("random", random); }
    void WriteQuery(QueryOut& out) const { out.Add("random", random); }
};

} // namespace QM
