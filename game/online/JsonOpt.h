#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace game {

// Tolerant reading of one member of a JSON object: when `key` is present and holds a value of the
// field's type, it is stored in `out` and the result is true; a missing member, a value of another
// type, an integer out of the field's range or a non-object leaves `out` unchanged. Never throws.
template <typename T>
bool opt(const nlohmann::json& object, const char* key, T& out) {
    if (!object.is_object())
        return false;
    auto it = object.find(key);
    if (it == object.end())
        return false;
    const nlohmann::json& v = *it;
    if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean())
            return false;
        out = v.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (v.is_number_unsigned()) {
            auto u = v.get<uint64_t>();
            if (u > uint64_t(std::numeric_limits<T>::max()))
                return false;
            out = T(u);
        } else if (v.is_number_integer()) {
            auto i = v.get<int64_t>();
            if constexpr (std::is_signed_v<T>) {
                if (i < int64_t(std::numeric_limits<T>::min()) || i > int64_t(std::numeric_limits<T>::max()))
                    return false;
            } else {
                if (i < 0 || uint64_t(i) > uint64_t(std::numeric_limits<T>::max()))
                    return false;
            }
            out = T(i);
        } else {
            return false;
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number())
            return false;
        out = v.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string())
            return false;
        out = v.get<std::string>();
    } else {
        static_assert(std::is_same_v<T, nlohmann::json>, "opt reads bools, integers, floats, texts or JSON");
        out = v;
    }
    return true;
}

} // namespace game
