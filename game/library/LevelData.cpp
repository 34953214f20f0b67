/*
 * Keeps a level's server record and passes picture questions on to a shared picture object. Many
 * answers (finished, locked, mine, admin) depend on the type of the list in `source`, a plain
 * pointer that the list sets when it takes the level and clears when it lets go, so they can
 * change when a level changes lists. Requests for comments, average time and help links capture a
 * counted reference, so a late reply still finds the level. Picture loading instead queues its
 * callers in `pendingLoads`, retains the level by hand and releases it in `onDataLoaded`.
 */
#include "game/library/LevelData.h"

#include "game/base/JsonOpt.h"
#include "game/library/BuiltinDataSource.h"
#include "game/library/DailyPack.h"
#include "game/library/HelpManager.h"
#include "game/library/LevelDataCache.h"
#include "game/library/LevelDataSource.h"
#include "game/library/StateManager.h"
#include "game/model/JsonFloat.h"
#include "game/online/Comment.h"
#include "game/online/NetworkUtils.h"
#include "game/library/UrlManager.h"
#include "game/online/User.h"

#include "engine/base/Clock.h"
#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"

#include <algorithm>

namespace game {

LevelData* LevelData::create(int32_t id) {
    auto* level = new LevelData(id);
    level->autorelease();
    return level;
}

// The Ref base is built fresh, so the copy counts its own references instead of taking over the
// original's count. `commentCount` comes along although the comment list does not, so the copy can
// show a number before it loads any comments.
LevelData::LevelData(const LevelData& other)
    : eng::Ref(), PixelContainer(), id(other.id), name(other.name), shareCode(other.shareCode),
      helpToken(other.helpToken), liked(other.liked), likes(other.likes), commentCount(other.commentCount),
      sort(other.sort), worldTime(other.worldTime), isTestPlay(other.isTestPlay), source(other.source),
      user(other.user), data(other.data) {}

LevelData::~LevelData() = default;

LevelData* LevelData::createCopy(const LevelData& other) {
    auto* level = new LevelData(other);
    level->autorelease();
    return level;
}

LevelData* LevelData::copy() const {
    // Id 0 marks the result as not yet on the server, so uploading it through the player's own
    // list creates a level instead of changing this one. The picture is shared, not cloned: a
    // change made through `setName` or `setSpeed` on either level shows in both.
    LevelData* level = create(0);
    level->name = name;
    level->data = data;
    return level;
}

// Likes, author and `source` stay as they are. `LevelDataSource::onUploaded` uses this to refresh
// an entry that is already listed without disturbing its place.
void LevelData::assign(const LevelData& other) {
    id = other.id;
    name = other.name;
    data = other.data;
}

void LevelData::readJson(const nlohmann::json& object) {
    // The id has to be read before "data", because it chooses the cache slot that the picture goes
    // to.
    opt(object, "id", id);
    opt(object, "name", name);
    opt(object, "liked", liked);
    opt(object, "likes", likes);
    opt(object, "comments", commentCount);
    opt(object, "sort", sort);
    opt(object, "shareCode", shareCode);
    nlohmann::json member;
    if (opt(object, "user", member))
        if (User* author = User::fromJson(member))
            user = author;
    // `member` may still hold the user object here; the result of `opt` keeps that leftover from
    // being taken for a picture. A "data" that is null or not an object leaves the present picture
    // attached.
    if (opt(object, "data", member) && member.is_object()) {
        eng::RefPtr<LevelDataInternal> picture(LevelDataInternal::fromJson(member));
        data = picture;
        // An id-less record has no cache slot of its own: sharing slot 0 would mix unrelated pictures.
        if (id != 0)
            LevelDataCache::shared().put(id, picture.get());
    }
}

nlohmann::json LevelData::toJson(bool withData) const {
    nlohmann::json object = {
        {"comments", commentCount}, {"id", id},    {"liked", liked}, {"likes", likes}, {"name", name},
        {"shareCode", shareCode},   {"sort", sort}};
    if (user)
        object["user"] = user->toJson();
    if (withData && data)
        object["data"] = data->toJson();
    return object;
}

nlohmann::json LevelData::toUploadJson() const {
    // Both names come from `getName()`, so they agree even where the fields differ: with record
    // name "A" and picture name "B", the form says "B" twice. Without a picture the pieces are an
    // empty array and the speed is 0.
    nlohmann::json picture = {{"name", getName()},
                              {"shapes", data ? data->shapesToJson() : nlohmann::json::array()},
                              {"speed", jsonFloat(getSpeed())}};
    return {{"data", std::move(picture)}, {"name", getName()}};
}

std::string LevelData::getName() const {
    return data && !data->name.empty() ? data->name : name;
}

// Only one of the two names changes. Emptying the name of an attached picture therefore makes
// `getName` fall back to the record's name, which may not be empty.
void LevelData::setName(const std::string& text) {
    if (data)
        data->name = text;
    else
        name = text;
}

std::string LevelData::getDisplayName() const {
    std::string shown = getName();
    return shown.empty() ? "New Stage" : shown;
}

void LevelData::setSpeed(float seconds) {
    if (!data)
        data = LevelDataInternal::create();
    data->speed = seconds;
}

ShapeData& LevelData::addShape() {
    if (!data)
        data = LevelDataInternal::create();
    return data->addShape();
}

std::vector<ShapeData>& LevelData::getShapes() {
    return data->shapes;
}

int LevelData::getBlockCount() const {
    if (!data)
        return 0;
    int count = 0;
    // Adds up the blocks of each piece: pieces of 4, 3 and 5 blocks give 12.
    for (const ShapeData& shape : data->shapes)
        count += int(shape.blocks.size());
    return count;
}

IRect LevelData::getBounds() {
    // Width 0 doubles as "not computed yet", so a result of width 0 is worked out again on the
    // next call, for instance once the picture has arrived.
    if (bounds.w == 0)
        bounds = computeBounds();
    return bounds;
}

LevelDataSourceType LevelData::getSourceType() const {
    return source ? source->getType() : LevelDataSourceType::Unknown;
}

// Levels of these lists go through the "admin/" paths when uploaded or removed, and
// `LevelDataCache::load` skips local storage for them.
bool LevelData::isAdmin() const {
    LevelDataSourceType type = getSourceType();
    return type == LevelDataSourceType::Spam || type == LevelDataSourceType::Admin ||
           type == LevelDataSourceType::Legacy;
}

std::string LevelData::getShareUrl() const {
    return UrlManager::getShareUrl(shareCode);
}

bool LevelData::isMine() const {
    return getSourceType() == LevelDataSourceType::Mine || (user && user->isMe());
}

bool LevelData::isByKPQ() const {
    return isBuiltin() || !user || user->id == kOfficialUserId;
}

int LevelData::getIndex() const {
    // `LevelDataSource::indexOf` compares addresses, not ids. A level from `createCopy` carries
    // the source pointer without being in the list itself, so that search does not find it.
    return source ? source->indexOf(this) : 0;
}

bool LevelData::isFinished() const {
    // Levels in these lists count as finished whether or not they were played, which also makes
    // `isLocked` and `requireAd` answer false for them. A level without a source has type Unknown
    // and is looked up in the saved state.
    switch (getSourceType()) {
    case LevelDataSourceType::Mine:
    case LevelDataSourceType::Liked:
    case LevelDataSourceType::Spam:
    case LevelDataSourceType::Admin:
    case LevelDataSourceType::Legacy:
        return true;
    default:
        return StateManager::getInstance().isFinished(this);
    }
}

bool LevelData::isNewFinished() const {
    return source && source->isNewFinished(this);
}

namespace {

// Gives null for no source, for another type, and for a list whose type is Builtin but whose
// object is a plain `LevelDataSource`, so callers need just one test.
const BuiltinDataSource* builtinSource(const LevelDataSource* source) {
    return source && source->getType() == LevelDataSourceType::Builtin
               ? dynamic_cast<const BuiltinDataSource*>(source)
               : nullptr;
}

} // namespace

bool LevelData::isLocked() const {
    // Asked first, so that a level once finished stays open whatever the rules below say.
    if (isFinished())
        return false;
    // The packaged list decides alone; the early unlock test further down is not reached for its
    // levels.
    if (const BuiltinDataSource* builtin = builtinSource(source))
        return builtin->isLocked(getIndex());
    if (StateManager::getInstance().isUnlocked(this) || !source)
        return false;
    if (source->getType() == LevelDataSourceType::Daily)
        if (auto* pack = dynamic_cast<DailyPack*>(source))
            return !pack->isToday(this);
    return false;
}

LevelData* LevelData::getNext() const {
    const BuiltinDataSource* builtin = builtinSource(source);
    return builtin ? builtin->getNext(this) : nullptr;
}

void LevelData::upload(std::function<void(bool)> callback) {
    // The list's own `upload` accepts a level without a source and attaches it, so a new level can
    // be sent by calling the list directly.
    if (!source) {
        eng::logWarning("WARNING: unknown source");
        if (callback)
            callback(false);
        return;
    }
    source->upload(this, std::move(callback));
}

void LevelData::publish(std::function<void(bool, const std::string&)> callback) {
    if (!source) {
        eng::logWarning("WARNING: unknown source");
        if (callback)
            callback(false, "");
        return;
    }
    source->publish(this, std::move(callback));
}

void LevelData::remove(std::function<void(bool)> callback) {
    if (!source) {
        eng::logWarning("WARNING: unknown source");
        if (callback)
            callback(false);
        return;
    }
    source->remove(this, std::move(callback));
}

void LevelData::loadComments(std::function<void(bool)> callback) {
    // An empty list looks the same as one not loaded, so a level that has no comments asks the
    // server again on each call.
    if (!comments.empty()) {
        if (callback)
            callback(true);
        return;
    }
    eng::RefPtr<LevelData> keep(this); // until the reply is handled
    NetworkUtils::GET("levels/" + std::to_string(id) + "/comments",
                      [keep, callback](bool ok, const std::string& body) {
                          nlohmann::json reply = ok ? eng::readJson(body) : nullptr;
                          auto list = reply.is_object() ? reply.find("comments") : reply.end();
                          // The object test comes before the iterator comparison, since `list`
                          // points into `reply` only when that is an object.
                          ok = ok && reply.is_object() && list != reply.end() && list->is_array();
                          if (ok) {
                              keep->comments.clear();
                              for (const nlohmann::json& item : *list)
                                  if (Comment* comment = Comment::fromJson(item))
                                      keep->comments.emplace_back(comment);
                              // The reply may hold fewer comments than exist: a count of 12 with
                              // 10 received stays 12, while 3 with 5 received becomes 5.
                              keep->commentCount = std::max(keep->commentCount, int32_t(keep->comments.size()));
                          }
                          if (callback)
                              callback(ok);
                          keep->notifyCommentChanged();
                      });
}

void LevelData::addComment(const std::string& text, std::function<void(bool)> callback) {
    eng::RefPtr<LevelData> keep(this);
    NetworkUtils::POST("levels/" + std::to_string(id) + "/comments", nlohmann::json{{"content", text}},
                       [keep, text, callback](bool ok, const std::string& body) {
                           nlohmann::json reply = ok ? eng::readJson(body) : nullptr;
                           int32_t commentId = 0;
                           // The new comment needs the server's id, so a reply without one counts
                           // as a failure and nothing is inserted.
                           ok = ok && reply.is_object() && opt(reply, "id", commentId);
                           if (ok) {
                               eng::RefPtr<Comment> comment(Comment::create(commentId, text));
                               // The new comment is the player's, written now.
                               comment->user = User::getMe();
                               comment->createdAt = eng::Clock::nowSeconds();
                               // Goes to the front because the list is ordered newest first.
                               keep->comments.insert(keep->comments.begin(), comment);
                               ++keep->commentCount;
                           }
                           if (callback)
                               callback(ok);
                           keep->notifyCommentChanged();
                       });
}

bool LevelData::isUnlocking() const {
    const BuiltinDataSource* builtin = builtinSource(source);
    return builtin && builtin->isUnlocking(this);
}

bool LevelData::requireAd() const {
    const BuiltinDataSource* builtin = builtinSource(source);
    return builtin && !isFinished() && builtin->requireAd(getIndex());
}

float LevelData::getClearTime() const {
    return StateManager::getInstance().getFinishTime(id);
}

void LevelData::loadWorldTime() {
    // Only a negative value means unknown, so an average of 0 is kept and not asked for again.
    if (id == 0 || worldTime >= 0.f)
        return;
    eng::RefPtr<LevelData> keep(this); // until the reply is handled
    NetworkUtils::GET("levels/" + std::to_string(id) + "/avgTime", [keep](bool ok, const std::string& body) {
        if (!ok)
            return;
        nlohmann::json reply = eng::readJson(body);
        if (reply.is_object() && reply.contains("avg"))
            opt(reply, "avg", keep->worldTime);
    });
}

bool LevelData::beatWorldAvg() const {
    float clear = getClearTime();
    // A tie counts as a win: 12.5 against 12.5 is true. While the average is unknown it is -1,
    // which no positive time can be at or below, so the answer is false.
    return clear > 0.f && clear <= worldTime;
}

void LevelData::setLiked(bool value) {
    // Setting the same value twice must not count twice: from 7 likes, true gives 8, true again
    // leaves 8, and false returns to 7.
    if (value == liked)
        return;
    liked = value;
    const int change = value ? 1 : -1;
    likes += change;
    if (user)
        user->likeCount += change;
}

void LevelData::loadData(std::function<void(bool)> callback) {
    if (data) {
        if (callback)
            callback(true);
        return;
    }
    if (LevelDataInternal* cached = LevelDataCache::shared().get(id)) {
        data = cached;
        if (callback)
            callback(true);
        return;
    }
    // Empty callbacks are queued as well, because the length of the list tells whether a load is
    // running. With three callers in a row the lengths are 1, 2 and 3, and only the first starts a
    // load.
    pendingLoads.push_back(std::move(callback));
    if (pendingLoads.size() != 1)
        return; // a load is running; wait for it
    retain();   // the level stays alive until the load ends
    // The load can fail before this call returns, for example when the id is not one the server
    // knows, so queueing and retaining must both come first.
    LevelDataCache::shared().load(this, [this](LevelDataInternal* picture) { onDataLoaded(picture); });
}

void LevelData::onDataLoaded(LevelDataInternal* picture) {
    data = picture;
    // Callbacks may start another load or drop the last other reference: take the list first.
    auto waiting = std::move(pendingLoads);
    // A moved-from vector has no guaranteed content. Emptying it makes `isLoading` false during
    // the callbacks and lets a new `loadData` start at length 1.
    pendingLoads.clear();
    for (auto& callback : waiting)
        if (callback)
            callback(picture != nullptr);
    // Balances the `retain` in `loadData` and may destroy the level, so no member may be touched
    // after it.
    release();
}

void LevelData::genHelpUrl(std::function<void(const std::string& url)> callback) {
    if (!helpUrl.empty()) {
        if (callback)
            callback(helpUrl);
        return;
    }
    eng::RefPtr<LevelData> keep(this);
    // An empty link is passed on but not stored, so the next call asks again.
    HelpManager::getInstance().genHelpUrl(this, [keep, callback](const std::string& url) {
        if (!url.empty())
            keep->helpUrl = url;
        if (callback)
            callback(url);
    });
}

void LevelData::addCommentListener(CommentListener* listener) {
    // The pointer is not owned, so a listener must be removed before it is destroyed. One added
    // twice is told twice and needs two removals.
    commentListeners.push_back(listener);
}

void LevelData::removeCommentListener(CommentListener* listener) {
    auto it = std::find(commentListeners.begin(), commentListeners.end(), listener);
    if (it != commentListeners.end())
        commentListeners.erase(it);
}

void LevelData::notifyCommentChanged() {
    // Works on a copy because a listener may add or remove listeners while being told, which would
    // invalidate the loop. One removed during the round is still told, so it must live until the
    // round ends.
    auto listeners = commentListeners;
    for (CommentListener* listener : listeners)
        listener->onCommentChanged();
}

bool LevelData::contains(IVec2 p) const {
    return data && data->contains(p);
}

void LevelData::visit(const CellVisitor& fn) const {
    if (data)
        data->visit(fn);
}

void LevelData::visit(int frame, const ColorVisitor& fn) const {
    if (data)
        data->visit(frame, fn);
}

int LevelData::getFrameCount() const {
    return data ? data->getFrameCount() : 0;
}

float LevelData::getSpeed() const {
    // `toUploadJson` relies on this 0 for a level without a picture.
    return data ? data->getSpeed() : 0.f;
}

} // namespace game
