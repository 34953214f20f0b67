#pragma once

#include "game/online/Account.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

class AccountListener;
class User;

// Owns the player's own account: keeps it in the encrypted file "us" of the writable directory (key: the
// build configuration's `accountKey`), talks to the account endpoints of the game server and tells
// listeners when the account changes. Single instance, created (and the file read) on first use. Main
// thread only.
class AccountManager {
public:
    static constexpr const char* kFileName = "us";

    using Callback = std::function<void(bool ok)>;

    // What the account manager has the layers above it do; start-up installs them (installGameWiring).
    // A hook left empty does nothing (petHasName: no pet, so no name).
    struct Hooks {
        // After a sign-in through a social account: this device's finish times go up, the account's
        // from other devices come down.
        std::function<void()> syncFinishTimes;
        // The player's own level list takes the account's name, avatar and id.
        std::function<void()> updateOwnProfile;
        // The reward for binding this device's account to a social account.
        std::function<void(int hints)> grantHints;
        std::function<bool()> petHasName;
    };
    static void installHooks(Hooks hooks);

    static AccountManager* getInstance();
    // Forgets the instance; the next getInstance() reads the file again (tests that change it use this).
    static void unload();

    const Account& getAccount() const { return account_; }
    const std::string& getToken() const { return account_.token; }
    bool isSignIn() const { return !account_.token.empty(); }
    bool isSignInBy3rdParty() const { return account_.thirdParty; }
    bool isFacebookEnabled() const;

    // Creates an account for this device unless there is a session already (then the callback is not
    // called). The callback gets whether the server answered with an account (one with a session token).
    // Nothing is registered while the account file cannot be written (the callback gets false at once):
    // an account that is not kept would be registered anew on every launch.
    void signInAnonymously(Callback callback);
    // Start a social log-in in the host, which answers through onFacebookRsp or onQQRsp.
    void signInFacebook();
    void signInQQ();
    // The host's log-in answers; an empty uid means the log-in was cancelled or failed.
    void onFacebookRsp(const std::string& uid, const std::string& businessToken,
                       const std::string& accessToken, const std::string& name, const std::string& avatar);
    void onQQRsp(const std::string& uid, const std::string& accessToken, const std::string& name,
                 const std::string& avatar);

    // Takes the account from a reply {"user": {...}}: members the reply lacks keep their values, "3rd" is
    // `isThirdParty` whatever the reply says. Saves, brings the dependants up to date and tells the
    // listeners. False (nothing changed) when the body is no JSON object.
    bool saveAndNotify(const std::string& replyBody, bool isThirdParty);

    // Changes name and avatar on the server, and here once the server agreed.
    void updateInfo(const std::string& name, const std::string& avatar, Callback callback);
    // Copies name and avatar from the player's own profile, locally: saved, no listeners told.
    void updateInfo(const User* user);

    // Forgets the account (the file then holds the empty account). Listeners are not told.
    void signOut();

    // Reads the file; a file that is there but cannot be read is renamed "us.unreadable-<unix time>"
    // (logged) and the player is signed out.
    void loadAccount();
    bool saveAccount() const;

    // The web site's invitation page for this player: site + "invite?user=" + share code.
    std::string getInviteUrl() const;
    void inviteFriend() const;

    // -2 while the pet has no name, else the age from the stored birthday (-1 when there is none).
    int getUserAge() const;

    // Listeners are called in the order added; one added twice is called once.
    void addListener(AccountListener* listener);
    void removeListener(AccountListener* listener);
    void notifyListeners();

private:
    AccountManager() = default;
    void bind(const std::string& path, const nlohmann::json& body);

    static Hooks& hooks();

    Account account_;
    std::vector<AccountListener*> listeners_;
};

} // namespace game
