#pragma once

#include "game/ui/KPQButton.h"

#include "engine/base/RefPtr.h"

namespace game {

class User;

// A recommended artist in the popular page's header: avatar, name, and the counts of levels made and
// likes received. A tap opens the artist's page.
class RecommendationCard : public KPQButton {
public:
    static constexpr float kWidth = 200.f;
    static constexpr float kHeight = 250.f;
    static RecommendationCard* create(User* user);
    User* getUser() const { return user_.get(); }

protected:
    RecommendationCard() = default;
    bool initWithUser(User* user);

private:
    eng::RefPtr<User> user_;
};

} // namespace game
