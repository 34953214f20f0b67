#include "game/online/AccountManager.h"

#include "game/base/BuildConfig.h"
#include "game/base/JsonOpt.h"
#include "game/base/ScreenHooks.h"
#include "game/base/Settings.h"
#include "game/bridge/Nimbo.h"
#include "game/online/AccountListener.h"
#include "game/online/FriendManager.h"
#include "game/online/NetworkUtils.h"
#include "game/online/PushManager.h"
#include "game/online/User.h"
#include "game/storage/EncryptedFile.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace game {
namespace {

// Hints given for binding this device's account to a social account.
constexpr int kBindReward = 5;

std::unique_ptr<AccountManager>& instance() {
    static std::unique_ptr<AccountManager> manager;
    return manager;
}

const std::string& accountKey() {
    return nimbo::BuildConfig::shared().accountKey;
}

// The reply's "user" has a non-empty "token".
bool carriesSessionToken(const std::string& replyBody) {
    auto user = opt<nlohmann::json>(eng::readJson(replyBody), "user");
    return !opt<std::string>(user, "token").empty();
}

} // namespace

AccountManager* AccountManager::getInstance() {
    auto& manager = instance();
    if (!manager) {
        manager.reset(new AccountManager());
        manager->loadAccount();
    }
    return manager.get();
}

void AccountManager::unload() {
    instance().reset();
}

bool AccountManager::isFacebookEnabled() const {
    return nimbo::isFacebookEnabled();
}

void AccountManager::loadAccount() {
    // A missing file counts as no account. One that does not decrypt or parse counts as none too, but is
    // kept aside under a name of its own, so that a new registration never replaces the only copy.
    account_ = Account();
    if (auto object = EncryptedFile::readObject(kFileName, accountKey())) {
        from_json(*object, account_);
        return;
    }
    auto& files = eng::FileUtils::getInstance();
    const std::string path = files.writablePathFor(kFileName);
    if (!files.isFileExist(path) || !EncryptedFile::parseKey(accountKey()))
        return;
    std::string aside = path + ".unreadable-" + std::to_string(std::time(nullptr));
    for (int n = 1; files.isFileExist(aside); ++n)
        aside = path + ".unreadable-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(n);
    if (files.renameFile(path, aside))
        eng::logError("the account file cannot be read: kept as %s", aside.substr(aside.rfind('/') + 1).c_str());
    else
        eng::logError("the account file cannot be read, nor moved aside");
}

bool AccountManager::saveAccount() const {
    return EncryptedFile::writeObject(kFileName, accountKey(), nlohmann::json(account_));
}

void AccountManager::signOut() {
    account_ = Account();
    saveAccount();
}

void AccountManager::signInAnonymously(Callback callback) {
    if (isSignIn())
        return;
    // An account that could not be kept would be registered again on every launch: first make sure the
    // file can be written (it then holds the empty account until the reply comes).
    if (!saveAccount()) {
        eng::logError("the account file cannot be written: no account is registered");
        if (callback)
            callback(false);
        return;
    }
    nlohmann::json body = {{"country", nimbo::getCountry()}, {"timezone", nimbo::getTimeZone()}};
    NetworkUtils::POST("user/registerNew", body, [callback](bool ok, const std::string& reply) {
        // A reply without a session token is no account: nothing is taken from it, and the sign-in failed.
        ok = ok && carriesSessionToken(reply) && getInstance()->saveAndNotify(reply, false);
        if (callback)
            callback(ok);
    });
}

bool AccountManager::saveAndNotify(const std::string& replyBody, bool isThirdParty) {
    nlohmann::json reply = eng::readJson(replyBody);
    if (!reply.is_object()) {
        eng::logWarning("account reply is not a JSON object");
        return false;
    }
    nlohmann::json user;
    if (opt(reply, "user", user))
        from_json(user, account_);
    account_.thirdParty = isThirdParty; // whatever the reply said
    saveAccount();
    PushManager::getInstance().registerToken(""); // the device's push token now belongs to this account
    if (isThirdParty) {
        // Both sent at once: this device's times go up, the account's times from other devices come down.
        if (hooks().syncFinishTimes)
            hooks().syncFinishTimes();
    }
    // The listeners come before the own list's copy of the account: the own list compares its profile's
    // id with the account's to see that another player signed in and fetch that player's levels.
    notifyListeners();
    if (hooks().updateOwnProfile)
        hooks().updateOwnProfile();
    return true;
}

void AccountManager::updateInfo(const std::string& name, const std::string& avatar, Callback callback) {
    nlohmann::json body = {{"name", name}, {"avatar", avatar}};
    NetworkUtils::POST("user/update", body, [name, avatar, callback](bool ok, const std::string&) {
        if (ok) {
            AccountManager* manager = getInstance();
            manager->account_.name = name;
            manager->account_.avatar = avatar;
            manager->saveAccount();
            if (hooks().updateOwnProfile)
                hooks().updateOwnProfile();
            manager->notifyListeners();
        }
        if (callback)
            callback(ok);
    });
}

void AccountManager::updateInfo(const User* user) {
    if (!user)
        return;
    account_.name = user->name;
    account_.avatar = user->avatar;
    saveAccount();
}

void AccountManager::signInFacebook() {
    nimbo::loginFacebook();
    nimbo::onEvent("Facebook_login");
}

void AccountManager::signInQQ() {
    nimbo::loginQQ();
}

void AccountManager::onFacebookRsp(const std::string& uid, const std::string& businessToken,
                                   const std::string& accessToken, const std::string& name,
                                   const std::string& avatar) {
    if (uid.empty()) {
        ScreenHooks::dismissWaiting(); // the log-in was cancelled or failed
        return;
    }
    bind("user/bindFacebook", {{"uid", uid},
                               {"businessToken", businessToken},
                               {"accessToken", accessToken},
                               {"name", name},
                               {"avatar", avatar}});
    nimbo::onEvent("Facebook_login_succeed");
}

void AccountManager::onQQRsp(const std::string& uid, const std::string& accessToken, const std::string& name,
                             const std::string& avatar) {
    if (uid.empty()) {
        ScreenHooks::dismissWaiting();
        return;
    }
    bind("user/bindQQ", {{"uid", uid}, {"accessToken", accessToken}, {"name", name}, {"avatar", avatar}});
}

void AccountManager::bind(const std::string& path, const nlohmann::json& body) {
    ScreenHooks::showWaiting();
    uint32_t previousId = account_.id;
    NetworkUtils::POST(path, body, [previousId](bool ok, const std::string& reply) {
        ScreenHooks::dismissWaiting();
        AccountManager* manager = getInstance();
        if (!ok || !manager->saveAndNotify(reply, true))
            return; // the player stays as before
        if (manager->account_.id == previousId) {
            if (hooks().grantHints)
                hooks().grantHints(kBindReward); // this device's account was bound
        } else
            FriendManager::getInstance().markCacheDirty(); // switched to an account bound earlier
    });
}

std::string AccountManager::getInviteUrl() const {
    return nimbo::BuildConfig::shared().webSiteUrl +
           "invite?user=" + NetworkUtils::escapePathSegment(account_.shareCode);
}

void AccountManager::inviteFriend() const {
    nimbo::share(99, "", "Join me in #Tessaly", "", getInviteUrl());
}

int AccountManager::getUserAge() const {
    if (!hooks().petHasName || !hooks().petHasName())
        return -2;
    return Settings::getUserAge();
}

AccountManager::Hooks& AccountManager::hooks() {
    static Hooks installed;
    return installed;
}

void AccountManager::installHooks(Hooks hooks) {
    AccountManager::hooks() = std::move(hooks);
}

void AccountManager::addListener(AccountListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void AccountManager::removeListener(AccountListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void AccountManager::notifyListeners() {
    // A listener may remove itself (or another) while being told: walk a copy, skipping removed ones.
    auto listeners = listeners_;
    for (AccountListener* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            listener->onAccountChanged();
}

} // namespace game
