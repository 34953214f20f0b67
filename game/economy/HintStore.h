#pragma once

namespace game {

// The player's stock of hints, kept in the secure settings store (read afresh on every query). Main
// thread.
class HintStore {
public:
    static constexpr int kDefaultHints = 3;

    static HintStore& getInstance();

    // The stored count; a new player starts with 3.
    int getHints() const;

private:
    HintStore() = default;
};

} // namespace game
