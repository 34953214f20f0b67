/*
 * Checks how the account singleton keeps the player's account in an encrypted file and tells its
 * listeners about changes. A typical test seeds the file through EncryptedFile, calls unload() so
 * that the next getInstance() reads it, acts on the manager, then compares both the account in
 * memory and the file read back from disk. The instance outlives a single test, so listeners that
 * live on the stack have to be removed before a test ends.
 */
#include "game/online/AccountManager.h"

#include "game/base/BuildConfig.h"
#include "game/base/Settings.h"
#include "game/online/AccountListener.h"
#include "game/pet/PetData.h"
#include "game/storage/EncryptedFile.h"

#include "engine/platform/FileUtils.h"
#include "tests/support/GameStorageFixture.h"
#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>

using game::Account;
using game::AccountManager;
using game::EncryptedFile;

namespace {

struct AccountManagerTest : testsupport::GameStorageFixture {
    // Set by the fixture's SetUp.
    static std::string key() { return nimbo::BuildConfig::shared().accountKey; }

    // Fills the strings, the id and the flag with non-empty values, so that a member lost on the
    // way through the file or a merge breaks the equality checks.
    static Account sample() {
        Account account;
        account.id = 42;
        account.name = "Ann";
        account.avatar = "a2";
        account.country = "FR";
        account.token = "tok";
        account.shareCode = "ANN42";
        account.thirdParty = true;
        return account;
    }
};

// Appends its name to a log shared by several listeners, which makes the calling order visible.
// The log is not owned and has to outlive the listener.
struct OrderListener : game::AccountListener {
    std::vector<std::string>* log;
    std::string name;
    OrderListener* removeOnCall = nullptr;
    OrderListener(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void onAccountChanged() override {
        log->push_back(name);
        // The removal happens inside the manager's own notification loop, which is the situation
        // the ordering test needs.
        if (removeOnCall)
            AccountManager::getInstance()->removeListener(removeOnCall);
    }
};

} // namespace

TEST_F(AccountManagerTest, TheAccountFileRoundTripsWithSortedKeys) {
    AccountManager* accounts = AccountManager::getInstance();
    ASSERT_TRUE(EncryptedFile::writeObject(AccountManager::kFileName, key(), nlohmann::json(sample())));
    // The instance was fetched before the file was written, so it has to be told to read it.
    accounts->loadAccount();
    EXPECT_EQ(accounts->getAccount(), sample());
    EXPECT_TRUE(accounts->isSignIn());
    EXPECT_TRUE(accounts->isSignInBy3rdParty());

    ASSERT_TRUE(accounts->saveAccount());
    // Opens the raw bytes by hand because a comparison of parsed JSON would hide the order of the
    // keys and the spacing.
    auto bytes = eng::FileUtils::getInstance().readBytes(pathOf(AccountManager::kFileName));
    ASSERT_TRUE(bytes.has_value());
    auto key16 = EncryptedFile::parseKey(key());
    auto plain = EncryptedFile::open(*bytes, *key16);
    ASSERT_TRUE(plain.has_value());
    // Keys are sorted by byte value, so "3rd" comes first: digits precede lower-case letters.
    EXPECT_EQ(
        *plain,
        R"({"3rd":true,"avatar":"a2","country":"FR","id":42,"name":"Ann","shareCode":"ANN42","token":"tok"})");
}

TEST_F(AccountManagerTest, AnUnreadableAccountFileCountsAsNoAccount) {
    auto& files = eng::FileUtils::getInstance();
    auto key16 = *EncryptedFile::parseKey(key());
    auto otherKey = *EncryptedFile::parseKey("0123456789abcdef");
    // The cases fail at different depths: bytes that do not open with the account key, text that
    // opens but is cut off, and valid JSON that is an array instead of an object.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"garbage", {1, 2, 3, 4, 5, 6, 7}},
        {"another key", EncryptedFile::seal(nlohmann::json(sample()).dump(), otherKey)},
        {"not JSON", EncryptedFile::seal("{\"token\":", key16)},
        {"not an object", EncryptedFile::seal("[1,2]", key16)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(files.writeBytes(pathOf(AccountManager::kFileName), c.bytes));
        // Without this the manager would go on answering from the account it read in the previous
        // round.
        AccountManager::unload();
        EXPECT_EQ(AccountManager::getInstance()->getAccount(), Account());
        EXPECT_FALSE(AccountManager::getInstance()->isSignIn());
    }
    // Ill-typed members keep their empty values; the rest is read.
    ASSERT_TRUE(EncryptedFile::writeObject(AccountManager::kFileName, key(),
                                           {{"id", "42"}, {"token", "tok"}, {"3rd", 1}, {"name", 5}}));
    AccountManager::unload();
    // Nothing is converted: the string "42" does not become id 42, the number 1 does not count as
    // true, and the number 5 is no name. Only the token has the right type.
    Account expected;
    expected.token = "tok";
    EXPECT_EQ(AccountManager::getInstance()->getAccount(), expected);
}

TEST_F(AccountManagerTest, SignOutEmptiesTheFileWithoutTellingListeners) {
    ASSERT_TRUE(EncryptedFile::writeObject(AccountManager::kFileName, key(), nlohmann::json(sample())));
    AccountManager::unload();
    std::vector<std::string> told;
    OrderListener listener(&told, "a");
    AccountManager* accounts = AccountManager::getInstance();
    accounts->addListener(&listener);
    accounts->signOut();
    // The manager holds a plain pointer to this local object, so it must be removed before the
    // test returns.
    accounts->removeListener(&listener);
    EXPECT_TRUE(told.empty());
    EXPECT_FALSE(accounts->isSignIn());
    // Signing out overwrites the file with an empty account; the file is not deleted.
    EXPECT_EQ(EncryptedFile::readObject(AccountManager::kFileName, key()), nlohmann::json(Account()));
}

TEST_F(AccountManagerTest, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
    ASSERT_TRUE(EncryptedFile::writeObject(AccountManager::kFileName, key(), nlohmann::json(sample())));
    AccountManager::unload();
    auto& files = eng::FileUtils::getInstance();
    files.setWriteInterruptForTesting([](size_t) { return false; }); // the disk fills after the first bytes
    AccountManager::getInstance()->signOut();
    // The hook sits in the shared FileUtils instance and would go on interrupting later writes if
    // it were left set.
    files.setWriteInterruptForTesting({});

    // The sign-out takes effect in memory even though its write failed, so here memory and file
    // differ on purpose.
    EXPECT_FALSE(AccountManager::getInstance()->isSignIn());
    EXPECT_EQ(EncryptedFile::readObject(AccountManager::kFileName, key()), nlohmann::json(sample()));
    for (const auto& name : files.listDirectory(pathOf("")))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name << ": no temporary file stays";
}

TEST_F(AccountManagerTest, SaveAndNotifyKeepsMissingMembersAndSetsTheSocialFlag) {
    ASSERT_TRUE(EncryptedFile::writeObject(AccountManager::kFileName, key(), nlohmann::json(sample())));
    AccountManager::unload();
    AccountManager* accounts = AccountManager::getInstance();
    EXPECT_FALSE(accounts->saveAndNotify("not json", true));
    EXPECT_EQ(accounts->getAccount(), sample());
    // 200 KB of nested arrays: refused as it is read (copying the value used to overflow the stack).
    EXPECT_FALSE(accounts->saveAndNotify("{\"user\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
                                         true));
    EXPECT_EQ(accounts->getAccount(), sample());

    // The player token "tok" stays; the stored push token is empty, so no request is made.
    ASSERT_TRUE(accounts->saveAndNotify(R"({"user":{"name":"  Bea ","country":7,"3rd":true}})", false));
    // The name is stored with its spaces, the numeric country is ignored and leaves "FR", and the
    // flag comes from the second argument: false wins over the "3rd":true in the text.
    Account expected = sample();
    expected.name = "  Bea ";
    expected.thirdParty = false;
    EXPECT_EQ(accounts->getAccount(), expected);
    EXPECT_EQ(EncryptedFile::readObject(AccountManager::kFileName, key()), nlohmann::json(expected));
}

TEST_F(AccountManagerTest, ListenersAreToldInOrderAndMayLeaveWhileBeingTold) {
    std::vector<std::string> told;
    OrderListener a(&told, "a"), b(&told, "b"), c(&told, "c");
    AccountManager* accounts = AccountManager::getInstance();
    accounts->addListener(&a);
    accounts->addListener(&b);
    accounts->addListener(&c);
    // Adding a listener twice has no effect; otherwise the log would hold "a" two times.
    accounts->addListener(&a);
    a.removeOnCall = &b; // b leaves before its turn: it is not told
    accounts->notifyListeners();
    EXPECT_EQ(told, (std::vector<std::string>{"a", "c"}));
    accounts->removeListener(&a);
    accounts->removeListener(&c);
    told.clear();
    accounts->notifyListeners();
    EXPECT_TRUE(told.empty());
}

TEST_F(AccountManagerTest, UserAgeWaitsForThePetsName) {
    game::Settings::set(game::Settings::kBirthDay, int(localTime(2000, 6, 15)));
    AccountManager* accounts = AccountManager::getInstance();
    EXPECT_EQ(accounts->getUserAge(), -2) << "unnamed pet, whatever the birthday";

    ASSERT_TRUE(EncryptedFile::writeObject(game::PetData::kFileName, nimbo::BuildConfig::shared().petKey,
                                           {{"name", "Rex"}}));
    // The pet was already consulted by the first getUserAge() call, so it is dropped to make the
    // new name count.
    game::PetData::unload();
    // 2026 minus 2000 gives 26, but 15 June has not come yet on 1 January, hence 25.
    EXPECT_EQ(accounts->getUserAge(), 25) << "the clock stands at 2026-01-01";
    game::Settings::set(game::Settings::kBirthDay, 0);
    // With a named pet, a birthday of 0 means none was entered, which gives -1 instead of the -2
    // above.
    EXPECT_EQ(accounts->getUserAge(), -1);
}

TEST_F(AccountManagerTest, InvitationLinkCarriesTheShareCode) {
    testsupport::RecordingHost host;
    auto& config = nimbo::BuildConfig::shared();
    // The configuration is shared by the whole process, so the old address is kept and put back at
    // the end.
    std::string previousSite = config.webSiteUrl;
    config.webSiteUrl = "https://tessaly.example/";
    ASSERT_TRUE(EncryptedFile::writeObject(AccountManager::kFileName, key(), nlohmann::json(sample())));
    AccountManager::unload();
    AccountManager* accounts = AccountManager::getInstance();
    EXPECT_EQ(accounts->getInviteUrl(), "https://tessaly.example/invite?user=ANN42");
    accounts->inviteFriend();
    EXPECT_EQ(
        host.callsNamed("share"),
        (std::vector<testsupport::RecordingHost::Call>{
            {"share", {"99", "", "Join me in #Tessaly", "", "https://tessaly.example/invite?user=ANN42"}}}));
    config.webSiteUrl = previousSite;
}
