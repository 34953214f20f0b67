#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace game {

// Tolerant reading of one member of a JSON object: when `key` is present and holds a value of the
// field's type, it is stored in `out` and the result is true; a missing member, a value of another
// type, an integer out of the field's range or a non-object leaves `out` unchanged. Never throws.
//
// Field types: bool, the integer types, float and double, text, nlohmann::json (any value), a set of
// integers (std::set or std::unordered_set), a std::vector of any of these, and the game's own records,
// read through their `from_json(object, record)` (found by argument-dependent lookup) from a JSON object.
// A record's `from_json` is itself lenient, so the record keeps what the object lacks. A list or a set
// is taken only when every element converts; otherwise it is left as it was.
template <typename T>
bool opt(const nlohmann::json& object, const char* key, T& out);

namespace jsonopt {

// A JSON number as T: values beyond T's range give its ends, NaN and non-numbers give 0, and a fraction is
// cut toward zero for an integer type. Packaged files go through it so that no conversion is undefined.
template <typename T>
T clampedNumber(const nlohmann::json& v) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if constexpr (std::is_integral_v<T>)
            return u > uint64_t(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max() : T(u);
        else
            return T(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<int64_t>();
        if constexpr (std::is_integral_v<T>) {
            if (i < 0 && !std::is_signed_v<T>)
                return 0;
            if constexpr (std::is_signed_v<T>)
                if (i < int64_t(std::numeric_limits<T>::min()))
                    return std::numeric_limits<T>::min();
            if (i > 0 && uint64_t(i) > uint64_t(std::numeric_limits<T>::max()))
                return std::numeric_limits<T>::max();
            return T(i);
        } else {
            return T(i);
        }
    }
    if (!v.is_number_float())
        return 0;
    double d = v.get<double>();
    if (d != d)
        return 0;
    // Every integer type's ends are exact in a double except the 64-bit maxima, which round up: compare
    // with >= so that those never convert.
    const double low = double(std::numeric_limits<T>::lowest());
    const double high = double(std::numeric_limits<T>::max());
    if (d <= low)
        return std::numeric_limits<T>::lowest();
    if (d >= high)
        return std::numeric_limits<T>::max();
    return T(d);
}

template <typename T>
struct IsIntegerSet : std::false_type {};
template <typename I>
struct IsIntegerSet<std::set<I>> : std::bool_constant<std::is_integral_v<I> && !std::is_same_v<I, bool>> {};
template <typename I>
struct IsIntegerSet<std::unordered_set<I>>
    : std::bool_constant<std::is_integral_v<I> && !std::is_same_v<I, bool>> {};

template <typename T>
struct IsVector : std::false_type {};
template <typename E>
struct IsVector<std::vector<E>> : std::true_type {};

// One JSON value converted to `out`, under the rules of `opt`.
template <typename T>
bool convert(const nlohmann::json& v, T& out) {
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
        out = clampedNumber<T>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string())
            return false;
        out = v.get<std::string>();
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        out = v;
    } else if constexpr (IsIntegerSet<T>::value) {
        if (!v.is_array())
            return false;
        T values;
        for (const auto& element : v) {
            typename T::value_type value{};
            if (!convert(element, value))
                return false;
            values.insert(value);
        }
        out = std::move(values);
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array())
            return false;
        T values;
        values.reserve(v.size());
        for (const auto& element : v) {
            typename T::value_type value{};
            if (!convert(element, value))
                return false;
            values.push_back(std::move(value));
        }
        out = std::move(values);
    } else {
        // A record of the game's own: its from_json reads each member leniently.
        if (!v.is_object())
            return false;
        from_json(v, out);
    }
    return true;
}

} // namespace jsonopt

template <typename T>
bool opt(const nlohmann::json& object, const char* key, T& out) {
    if (!object.is_object())
        return false;
    auto it = object.find(key);
    if (it == object.end())
        return false;
    return jsonopt::convert(*it, out);
}

// The returning form: the member converted to T, or T's empty value (0, 0.0, false, "", an empty list or
// a default record) when it is missing or does not convert. `opt<int>(reply, "avg")`.
template <typename T>
T opt(const nlohmann::json& object, const char* key) {
    T value{};
    opt(object, key, value);
    return value;
}

} // namespace game
