#pragma once

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

// A writable directory of its own for the game's save files and settings store, the shipped save-file
// keys in the build configuration, manual time, and the game's stores (the database connection too)
// unloaded before and after, so that each test starts as a fresh install.
class GameStorageFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Local midnight plus `hour` of a calendar date, in Unix seconds.
    static int64_t localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    std::string pathOf(const std::string& name) const { return dir_.str() + name; }

    TempDir dir_;

private:
    std::string previousWritablePath_;
    std::string previousSecureKey_;
    std::string previousAccountKey_;
    std::string previousPetKey_;
    bool clockWasManual_ = false;
    double previousNow_ = 0.0;
};

} // namespace testsupport
