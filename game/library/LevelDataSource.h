#pragma once

#include "game/library/LevelData.h"
#include "game/library/LevelDataChangedListener.h"
#include "game/library/LevelDataSourceBase.h"
#include "game/model/LevelDataSourceType.h"
#include "game/online/AccountListener.h"
#include "game/online/User.h"

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {

// An ordered list of levels from one origin. It holds a reference to each level and is each level's
// `source`; it fills itself from its cache file in the writable directory at once and from the game
// server on demand, tracks which of its levels were newly finished and tells its listeners about
// changes. Main thread.
//
// List reply and cache file: {"user": user object (optional), "levels": [level record, ...]}.
class LevelDataSource : public LevelDataSourceBase, public AccountListener {
public:
    using Callback = std::function<void(bool ok)>;

    static LevelDataSource* create(LevelDataSourceType type);
    // The list of one player's levels ("user/%d/levels").
    static LevelDataSource* create(User* user);
    ~LevelDataSource() override;

    // Completion bookkeeping, after every completion of one of the list's levels: a first completion
    // counts once, and the level joins the newly finished ones every time.
    virtual void setFinished(LevelData* level, bool isFirst);
    // The cache file's name in the writable directory; empty when the list is never stored.
    virtual std::string getCacheFile() const;
    // The list's path on the game server; empty when it has none.
    virtual std::string getDownloadUrl() const;
    // Where `level` is published: an administrator level to "admin/levels" or "admin/level/%d", a level of
    // the player's own list to "levels" or "levels/%d"; empty when it cannot be published from here.
    virtual std::string getUploadUrl(const LevelData* level) const;
    // Publishes `level` to getUploadUrl(level) (false at once when there is none). On success the level
    // takes the id and share code of the reply and joins the list, or replaces the entry of that id.
    virtual void upload(LevelData* level, Callback callback);
    // upload, telling the callback the server's short code of a refusal ({"error": code}): empty when no
    // reply came, "no_upload_path" when the level cannot be published from here, "bad_reply" for a 200
    // reply without a level id.
    using PublishCallback = std::function<void(bool ok, const std::string& error)>;
    void publish(LevelData* level, PublishCallback callback);
    // Downloads the list. A reply that parses replaces the list and then the cache file, and notifies the
    // listeners; a failure or a body that is no list leaves both as they were and tells onLoadFailed. The
    // callback gets whether the exchange succeeded, true even when the body did not parse.
    virtual void download();
    virtual void download(Callback callback);
    // Whether a list screen being shown should start a download: at most once a minute per list, and
    // never for a list that has levels while a puzzle is on screen.
    virtual bool shouldRefresh() const;
    // How shouldRefresh tells that a puzzle is on screen (the running scene, or the one a transition
    // brings in); start-up installs the play screen's test (installGameWiring). Without one, none is.
    static void setPuzzleOnScreenTest(std::function<bool()> test);
    // Reads the cache file; false when there is none or it does not parse ("Failed to parse local cache").
    virtual bool loadCache();
    // Replaces the list with the reply's levels, each with this source and, when the source has a user,
    // that author. A reply without "user" keeps the current one.
    virtual void readJson(const nlohmann::json& reply);

    // The player's own list follows the account: a new player downloads the list afresh.
    void onAccountChanged() override;
    // The own list's profile takes the account's id, name, avatar and country (switching to the shared
    // profile of another player when the account changed hands); true when it did.
    bool takeAccount();

    // "MY ARTWORK", "FAVORITE", ...; the player's display name for a User list; empty for the packaged,
    // daily and special lists.
    virtual std::string getName() const;
    // The player's own list and the administrator lists.
    bool isEditable() const;
    LevelDataSourceType getType() const { return type_; }
    // The list's user; for the player's own list, the player's profile (made from the account if needed).
    User* getUser();
    int64_t getLastDownload() const { return lastDownload_; }

    const std::vector<eng::RefPtr<LevelData>>& getLevels() const { return levels_; }
    int getCount() const { return int(levels_.size()); }
    bool isEmpty() const { return levels_.empty(); }
    // Position of the level in the list; -1 when absent.
    int indexOf(const LevelData* level) const;
    LevelData* findById(int id) const;

    // A level that already belongs to a source (this one too) is inserted as a copy; the inserted level's
    // source becomes this list. Each edit notifies the listeners.
    void insert(LevelData* level);
    void insert(int position, LevelData* level);
    void append(LevelData* level);
    void removeById(int id);

    // Deletes `level` on the server (an administrator level, or one of the player's own; false at once for
    // any other); on success it leaves every list, the picture cache and the finished levels.
    void remove(LevelData* level, Callback callback);
    // Administrator build, administrator levels only (otherwise nothing happens and the callback is not
    // called): moves `level` to `order` in the server's list and sorts this list by order.
    void updateOrder(LevelData* level, int order, Callback callback);

    // Parses a list reply and reads it; false, with the list unchanged, when it is not a list reply.
    bool parseJson(const std::string& text);
    // Empties the list and reads the cache file again.
    void reload();

    // Number of finished levels, counted once and then kept up to date by setFinished.
    int getFinishCount();
    bool hasNewFinished() const { return !newFinished_.empty(); }
    bool isNewFinished(const LevelData* level) const;
    void clearLastFinish() { newFinished_.clear(); }
    const std::vector<eng::RefPtr<LevelData>>& getNewFinished() const { return newFinished_; }

    void addListener(LevelDataChangedListener* listener);
    void removeListener(LevelDataChangedListener* listener);
    void notifyChanged();
    // Tells the listeners that a load failed; during a scene transition half a second after the incoming
    // scene has taken over, so that the new screen's listeners hear it.
    void notifyFailed();

    // Seconds between two downloads of the same list.
    static constexpr int64_t kRefreshSeconds = 60;

protected:
    // The player's own list reads its cache file at once and follows the account from then on.
    explicit LevelDataSource(LevelDataSourceType type);
    // Adds without notifying (list loaders notify once at the end).
    void appendQuietly(LevelData* level);
    void clearLevels();
    void setUser(User* user) { user_ = user; }
    void setLastDownload(int64_t seconds) { lastDownload_ = seconds; }

private:
    void tellLoadFailed();
    void onDownloaded(const std::string& body);
    bool onUploaded(LevelData* level, const std::string& body);
    User* makeMe();

    LevelDataSourceType type_;
    std::vector<eng::RefPtr<LevelData>> levels_;
    eng::RefPtr<User> user_;
    int64_t lastDownload_ = 0; // Unix seconds of the last download that parsed; 0 = never
    int finishCount_ = -1;
    std::vector<eng::RefPtr<LevelData>> newFinished_;
    std::vector<LevelDataChangedListener*> listeners_;
};

} // namespace game
