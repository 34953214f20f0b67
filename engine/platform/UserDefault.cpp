/*
 * Holds a JSON object in memory, filled from its file at construction and written back by a flush
 * when something has changed. Setters meet in one template that compares, stores and marks the
 * store dirty; getters check the stored type before converting. Each store has its own mutex, and
 * a second, global one guards the map from path to store. Where both are needed, the global one is
 * taken first.
 */
#include "engine/platform/UserDefault.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace eng {

struct UserDefault::Values {
    nlohmann::json object = nlohmann::json::object();
};

namespace {

constexpr const char* kFileName = "UserDefault.json";

// Never destroyed either, so a call made during process exit still finds a live mutex.
std::mutex& instancesMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
// Never destroyed, so references handed out stay valid for the whole process.
std::map<std::string, UserDefault*>& instances() {
    static auto* stores = new std::map<std::string, UserDefault*>();
    return *stores;
}

} // namespace

UserDefault& UserDefault::getInstance() {
    std::string path = FileUtils::getInstance().getWritablePath() + kFileName;
    std::lock_guard lock(instancesMutex());
    // A new path inserts a null pointer, filled in below. The lock is held across construction, so
    // two first callers get the same store.
    auto& store = instances()[path];
    if (!store)
        store = new UserDefault(path);
    return *store;
}

void UserDefault::flushAll() {
    std::lock_guard lock(instancesMutex());
    for (auto& [path, store] : instances())
        store->flush();
}

UserDefault::UserDefault(std::string filePath)
    : filePath_(FileUtils::getInstance().writablePathFor(filePath)), values_(new Values()) {
    auto text = FileUtils::getInstance().readText(filePath_);
    if (!text)
        return;
    auto parsed = readJson(*text);
    // In both the missing and the damaged case the store stays clean, so the file on disk is left
    // alone until a value changes.
    if (parsed.is_object())
        values_->object = std::move(parsed);
    else
        logWarning("UserDefault: %s is damaged, starting empty", filePath_.c_str());
}

UserDefault::~UserDefault() {
    flush();
}

bool UserDefault::getBool(const std::string& key, bool defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->object.find(key);
    // The type is checked first because the library's get throws on a mismatch.
    return it != values_->object.end() && it->is_boolean() ? it->get<bool>() : defaultValue;
}

int UserDefault::getInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->object.find(key);
    if (it == values_->object.end() || !it->is_number_integer())
        return defaultValue;
    // Large unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would
    // become -1 and pass the range test below.
    if (it->is_number_unsigned()) {
        auto value = it->get<uint64_t>();
        return value <= uint64_t(std::numeric_limits<int>::max()) ? int(value) : defaultValue;
    }
    auto value = it->get<int64_t>();
    bool fits = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    return fits ? int(value) : defaultValue;
}

float UserDefault::getFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->object.find(key);
    if (it == values_->object.end() || !it->is_number())
        return defaultValue;
    // A number beyond a float's range (an edited file) gives its ends rather than an undefined conversion.
    double value = it->get<double>();
    return float(std::clamp(value, -double(std::numeric_limits<float>::max()),
                            double(std::numeric_limits<float>::max())));
}

std::string UserDefault::getString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_->object.find(key);
    return it != values_->object.end() && it->is_string() ? it->get<std::string>() : defaultValue;
}

bool UserDefault::hasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_->object.contains(key);
}

template <typename T>
void UserDefault::set(const std::string& key, T value) {
    std::lock_guard lock(mutex_);
    nlohmann::json stored = value;
    // Setting a value equal to the stored one leaves the store clean, so no write follows from it.
    auto it = values_->object.find(key);
    if (it != values_->object.end() && *it == stored)
        return;
    values_->object[key] = std::move(stored);
    dirty_ = true;
}

void UserDefault::setBool(const std::string& key, bool value) {
    set(key, value);
}
void UserDefault::setInt(const std::string& key, int value) {
    set(key, value);
}
void UserDefault::setString(const std::string& key, const std::string& value) {
    set(key, value);
}

// The value is widened to double, which holds every float exactly, so narrowing it back in
// getFloat restores the same float.
void UserDefault::setFloat(const std::string& key, float value) {
    // JSON has no infinities or NaN: they would come back as null.
    if (!std::isfinite(value)) {
        logWarning("UserDefault: %s is not a finite number, not stored", key.c_str());
        return;
    }
    set(key, double(value));
}

void UserDefault::removeKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (values_->object.erase(key) > 0)
        dirty_ = true;
}

bool UserDefault::isDirty() const {
    std::lock_guard lock(mutex_);
    return dirty_;
}

bool UserDefault::flush() {
    std::lock_guard lock(mutex_);
    if (!dirty_)
        return true;
    // With the replace handler, invalid UTF-8 in a string is written as a replacement character;
    // the default handler would throw here.
    std::string text = values_->object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The lock is held through the write, so no setter can change a value between the dump and the
    // clearing of the dirty mark.
    if (!FileUtils::getInstance().writeText(filePath_, text))
        return false;
    dirty_ = false;
    return true;
}

} // namespace eng
