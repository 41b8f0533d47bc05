#pragma once
// Change-detecting setters for graphics properties: they store a new value only when it differs and say
// whether they did, so that the caller redraws only on a change.
#include "engine/core/Math.h"

#include <concepts>
#include <cstddef>
#include <utility>

class SetPropertyUtilityExt {
  public:
    SetPropertyUtilityExt() = delete;

    // For handle types that can be null (raw pointers, std::shared_ptr, engine::Ref, ...). Returns false
    // and changes nothing when both are null, or when `currentValue` is not null and equals `newValue`;
    // otherwise stores `newValue` and returns true. Equality is the pointee's own operator== when it has
    // one (two equal but distinct objects count as the same, and the stored handle is kept), else the
    // handles' identity. A dead engine::Ref counts as null.
    template <class T>
    requires requires(const T& v) {
        { v == nullptr } -> std::convertible_to<bool>;
    }
    static bool SetClass(T& currentValue, T newValue) {
        bool currentNull = currentValue == nullptr;
        bool newNull = newValue == nullptr;
        if (currentNull && newNull) return false;
        if (!currentNull && !newNull && SameValue(currentValue, newValue)) return false;
        currentValue = std::move(newValue);
        return true;
    }

    // Exact comparison of the four components.
    static bool SetColor(engine::Color& currentValue, engine::Color newValue);

  private:
    template <class T> static bool SameValue(const T& a, const T& b) {
        if constexpr (requires { *a == *b; })
            return static_cast<bool>(*a == *b);
        else
            return a == b;
    }
};
