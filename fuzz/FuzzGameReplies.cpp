// The game's readers of server replies: the account ({"user": ...}), profiles, comments, level lists and
// the generic member readers, all from one reply body.
#include "fuzz/FuzzGame.h"

#include "game/base/JsonOpt.h"
#include "game/library/LevelDataSource.h"
#include "game/online/Account.h"
#include "game/online/Comment.h"
#include "game/online/User.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"

namespace {

class ListSource : public game::LevelDataSource {
public:
    ListSource() : LevelDataSource(game::LevelDataSourceType::Trending) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::prepareGame();
    // Declared ahead of the readers, so it is destroyed only after they have all finished.
    eng::AutoreleasePool pool;
    const std::string body = fuzz::text(data, size);
    nlohmann::json reply = eng::readJson(body);

    game::Account account;
    nlohmann::json user;
    if (game::opt(reply, "user", user))
        from_json(user, account);
    // Reads into the same account again, so this pass starts from whatever the "user" member left
    // there.
    from_json(reply, account);
    // The results are dropped; only the conversion matters. A single bad element, as in [1,"x"],
    // makes the whole list come back empty.
    game::opt<std::vector<int>>(reply, "levels");
    game::opt<std::set<int32_t>>(reply, "ids");
    game::opt<double>(reply, "avg");
    game::opt<std::string>(reply, "token");

    if (reply.is_object()) {
        game::User::fromJson(reply);
        game::Comment::fromJson(reply);
    }
    for (const char* key : {"comments", "users", "following"}) {
        nlohmann::json list;
        // Reading into a json takes a value of any type, so the array check has to follow.
        if (game::opt(reply, key, list) && list.is_array())
            for (const auto& item : list)
                if (item.is_object()) {
                    game::User::fromJson(item);
                    game::Comment::fromJson(item);
                }
    }
    // The source is given the raw body, not the parsed reply, and its reference from new is given
    // up with release().
    auto* source = new ListSource();
    source->parseJson(body);
    source->release();
    return 0;
}
