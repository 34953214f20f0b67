#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace eng {

// A small typed key-value store for switches and bookkeeping (music on, launch times, tips shown),
// persisted as a JSON object in one text file. Setters change memory and mark the store dirty; `flush`
// writes the file (atomically, through FileUtils). A missing file is an empty store; a damaged one is
// logged once and the store starts empty. Main thread.
class UserDefault {
public:
    // The store in the writable directory's "UserDefault.json". When the writable directory changes (each
    // test has its own), the next call opens the store there; earlier references stay valid.
    static UserDefault& getInstance();
    // Flushes every store opened through getInstance (the desktop host calls it at shutdown).
    static void flushAll();

    // A relative path is taken in the writable directory.
    explicit UserDefault(std::string filePath);
    // Flushes when dirty.
    ~UserDefault();
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // A value of another type than asked, or out of range, reads as the default.
    bool getBool(const std::string& key, bool defaultValue = false) const;
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    bool hasKey(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    // Infinities and NaN are not stored (logged).
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    void removeKey(const std::string& key);

    bool isDirty() const;
    // Writes the file when dirty. False when the write failed (the store stays dirty and in memory).
    bool flush();

    const std::string& filePath() const { return filePath_; }

private:
    struct Values;
    template <typename T>
    void set(const std::string& key, T value);

    const std::string filePath_;
    mutable std::mutex mutex_;
    std::unique_ptr<Values> values_;
    bool dirty_ = false;
};

} // namespace eng
