/*
 * Checks how user profiles get their shown name, how repeated JSON for one id is merged into a
 * single shared object, and how the stored account is copied into a profile. The first test works
 * on separate profiles, the second goes through the shared cache, and the third hands the account
 * over through an encrypted file.
 */
#include "game/online/User.h"

#include "game/online/AccountManager.h"
#include "game/online/UserCache.h"
#include "game/storage/EncryptedFile.h"

#include "game/base/BuildConfig.h"
#include "tests/support/GameStorageFixture.h"

#include <gtest/gtest.h>

using game::User;
using game::UserCache;

namespace {

// Ids far from the other tests' so the process-wide cache starts without them.
constexpr uint32_t kBase = 900000;

struct UserTest : testsupport::GameStorageFixture {};

} // namespace

TEST_F(UserTest, DisplayNameIsTheTrimmedNameOrAGuestNumber) {
    const struct {
        nlohmann::json object;
        const char* shown;
    } cases[] = {
        {{{"id", 7}, {"name", ""}}, "GUSET00007"},
        {{{"id", 42}}, "GUSET00042"},
        {{{"id", 123456}}, "GUSET123456"},
        {{{"id", 8}, {"name", " \t Ann Lee \n"}}, "Ann Lee"},
        {{{"id", 9}, {"name", "   "}}, "GUSET00009"},
    };
    // The number is padded to five digits but never cut: 7 gives 00007, while 123456 keeps its
    // six. A name of blanks alone trims to nothing and so falls back to the number.
    for (const auto& c : cases) {
        eng::RefPtr<User> user = User::create();
        user->readJson(c.object);
        EXPECT_EQ(user->getDisplayName(), c.shown) << c.object.dump();
    }
}

TEST_F(UserTest, ReadingTheSameIdTwiceSharesOneProfileWithTheNewerValues) {
    User* first = User::fromJson({{"id", kBase + 1}, {"name", "Old"}, {"fans_count", 3}, {"country", "DE"}});
    ASSERT_NE(first, nullptr);
    User* second = User::fromJson({{"id", kBase + 1}, {"name", " New "}, {"fans_count", "x"}});
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->name, "New");
    EXPECT_EQ(first->fansCount, 3) << "an ill-typed member keeps the value";
    EXPECT_EQ(first->country, "DE") << "a missing member keeps the value";
    EXPECT_EQ(UserCache::sharedCache().get(kBase + 1), first);
    EXPECT_EQ(User::fromJson(nlohmann::json::array()), nullptr);

    eng::RefPtr<User> other = User::create(kBase + 2);
    // put() returns the object the cache holds for the id, so a caller must go on with the result
    // and not with its argument.
    EXPECT_EQ(UserCache::sharedCache().put(other.get()), other.get());
    eng::RefPtr<User> duplicate = User::create(kBase + 2);
    EXPECT_EQ(UserCache::sharedCache().put(duplicate.get()), other.get()) << "the first one stays";
}

TEST_F(UserTest, TheAccountMakesTheProfileThePlayersOwn) {
    game::Account account;
    account.id = kBase + 3;
    account.name = "Me";
    account.avatar = "a5";
    account.country = "JP";
    account.token = "tok";
    // The account has to be in its file before copyFromAccount() runs, since the test hands it
    // over in no other way.
    ASSERT_TRUE(game::EncryptedFile::writeObject(
        game::AccountManager::kFileName, nimbo::BuildConfig::shared().accountKey, nlohmann::json(account)));
    // Id 5 differs from the account's 900003, so this profile is not yet the player's own.
    eng::RefPtr<User> user = User::create(5);
    EXPECT_FALSE(user->isMe());
    user->copyFromAccount();
    EXPECT_TRUE(user->isMe());
    EXPECT_EQ(user->name, "Me");
    EXPECT_EQ(user->avatar, "a5");
    EXPECT_EQ(user->country, "JP");
}
