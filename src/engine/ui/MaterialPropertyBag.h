#pragma once
// Named shader values of a graphic (floats and vectors). Nothing renders them; writeCount() grows on every
// Set so that code and tests can tell a value was pushed even when it did not change. Every write also
// marks the material of the object's graphic (if any) dirty.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class MaterialPropertyBag : public Component {
    ENGINE_COMPONENT(MaterialPropertyBag)
  public:
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name, float fallback = 0) const;
    bool HasFloat(std::string_view name) const;
    void SetVector(std::string_view name, Vec4 value);
    Vec4 GetVector(std::string_view name, Vec4 fallback = {}) const;
    bool HasVector(std::string_view name) const;
    // Forgets every value (counts as a write).
    void Clear();
    std::uint64_t writeCount() const { return writes_; }

  private:
    void Written();

    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vec4, std::less<>> vectors_;
    std::uint64_t writes_ = 0;
};

} // namespace engine
