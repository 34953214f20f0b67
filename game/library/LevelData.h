#pragma once

#include "game/library/CommentListener.h"
#include "game/model/LevelDataInternal.h"
#include "game/model/LevelDataSourceType.h"
#include "game/model/PixelContainer.h"
#include "game/online/Comment.h"
#include "game/online/User.h"

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {

class LevelDataSource;

// One level as listed, played, liked and shared: the server's metadata and, once loaded, the picture.
// Its picture operations forward to the picture and answer nothing while none is attached. Main thread.
//
// JSON record: {"comments": int, "id": int, "liked": bool, "likes": int, "name": text, "shareCode": text,
// "sort": int, "user": user object, "data": picture object}; every member optional when read.
class LevelData : public eng::Ref, public PixelContainer {
public:
    static LevelData* create(int32_t id = 0);
    // A copy for another list: the metadata and the source, sharing author and picture; caches, waiting
    // loads, comments and listeners start empty.
    static LevelData* createCopy(const LevelData& other);
    // A new level with id 0 that has this level's name and shares its picture.
    LevelData* copy() const;
    // Takes id, name and picture from `other`.
    void assign(const LevelData& other);

    // Reads the members in the order "id", "name", "liked", "likes", "comments", "sort", "shareCode",
    // "user", "data"; a missing or ill-typed member keeps its field. A "data" object becomes a fresh
    // picture, which also goes to the level cache under the level's id (when it has one).
    void readJson(const nlohmann::json& object);
    // The whole record (with "user" when there is an author and "data" when asked and attached).
    nlohmann::json toJson(bool withData = false) const;
    // The form uploaded to the server: {"data": {"name", "shapes", "speed"}, "name"}, nothing else.
    nlohmann::json toUploadJson() const;

    // The picture's name when it has one, else the record's; setName names the picture when attached.
    std::string getName() const;
    void setName(const std::string& text);
    // getName(), or "New Stage" when that is empty.
    std::string getDisplayName() const;

    // Both make an empty picture first when none is attached.
    void setSpeed(float seconds);
    ShapeData& addShape();
    // The picture's pieces; a picture must be attached.
    std::vector<ShapeData>& getShapes();
    int getBlockCount() const;
    bool isEmptyAt(IVec2 p) const { return !contains(p); }
    // Bounds of all cells, computed once.
    IRect getBounds();

    LevelDataSourceType getSourceType() const;
    bool isBuiltin() const { return getSourceType() == LevelDataSourceType::Builtin; }
    bool isAdmin() const;
    // From the player's own list, or by the signed-in player whatever list delivered it.
    bool isMine() const;
    // By the game's makers: a packaged level, one without author, or one by the official account.
    bool isByKPQ() const;
    // Position in the source's list; -1 when absent, 0 without a source.
    int getIndex() const;

    bool isFinished() const;
    bool isNewFinished() const;
    // A finished level never is; a packaged one by its section's rule; one unlocked early (a video) is
    // not; a daily puzzle is unless it is today's; any other is not.
    bool isLocked() const;
    bool isUnlocking() const;
    bool requireAd() const;
    // The packaged level to offer after this one (the built-in list's rule); none for other lists.
    LevelData* getNext() const;

    float getClearTime() const;
    float getWorldTime() const { return worldTime; }
    void setWorldTime(float seconds) { worldTime = seconds; }
    // Asks the server for the world's average clear time once it is needed and not known yet (a level
    // without an id has none); a failed request leaves it unknown.
    void loadWorldTime();
    bool beatWorldAvg() const;

    // The web site's link to the level (its share code).
    std::string getShareUrl() const;

    bool isLiked() const { return liked; }
    int getLikes() const { return likes; }
    // Changes the flag and the like counts of the level and its author; nothing is sent.
    void setLiked(bool value);

    // Makes sure the picture is attached, then calls back with whether it is. Callers that ask while a
    // load is running wait for that load; the level stays alive until it ends.
    void loadData(std::function<void(bool)> callback);
    bool isLoading() const { return !pendingLoads.empty(); }

    // Publish or delete through the list that delivered the level; without one "WARNING: unknown source"
    // goes to the log and the callback gets false.
    void upload(std::function<void(bool)> callback);
    void remove(std::function<void(bool)> callback);
    // upload, with the server's short code of a refusal ("name_too_long", "rate_limited", ...; empty when
    // no reply came or the level has no source).
    void publish(std::function<void(bool ok, const std::string& error)> callback);

    // GET "levels/%d/comments" unless comments are loaded already (then true at once, nobody told). On
    // success the list becomes the reply's and the count at least its length. The callback, then the
    // comment listeners, hear the end either way.
    void loadComments(std::function<void(bool)> callback);
    // POST "levels/%d/comments" {"content": text}; on success the player's comment (the reply's "id")
    // goes first and the count grows. The callback, then the listeners, hear the end either way.
    void addComment(const std::string& text, std::function<void(bool)> callback);

    // The link that asks a friend for help with this level: the cached one, else a fresh one from the
    // help manager (empty when it cannot be had).
    void genHelpUrl(std::function<void(const std::string& url)> callback);

    void addCommentListener(CommentListener* listener);
    void removeCommentListener(CommentListener* listener);
    void notifyCommentChanged();

    bool contains(IVec2 p) const override;
    void visit(const CellVisitor& fn) const override;
    void visit(int frame, const ColorVisitor& fn) const override;
    int getFrameCount() const override;
    float getSpeed() const override;

    // The official account's user id.
    static constexpr uint32_t kOfficialUserId = 8;

    int32_t id = 0;
    std::string name;
    std::string shareCode;
    std::string helpToken; // set when opened from a help link; not serialised
    bool liked = false;
    int32_t likes = 0;
    int32_t commentCount = 0;
    int32_t sort = 0;
    float worldTime = -1.f;            // seconds; below 0 while unknown
    bool isTestPlay = false;           // made by the editor for a trial play; not serialised
    IRect bounds;                      // cache; empty while its width is 0
    LevelDataSource* source = nullptr; // the list that delivered the level; not owned
    eng::RefPtr<User> user;
    eng::RefPtr<LevelDataInternal> data;
    std::vector<std::function<void(bool)>> pendingLoads;
    std::string helpUrl;
    std::vector<eng::RefPtr<Comment>> comments; // newest first
    std::vector<CommentListener*> commentListeners;

protected:
    explicit LevelData(int32_t id_) : id(id_) {}
    LevelData(const LevelData& other);
    ~LevelData() override;

private:
    void onDataLoaded(LevelDataInternal* picture);
};

} // namespace game
