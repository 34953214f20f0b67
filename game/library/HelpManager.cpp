/*
 * Follows a help request from its link to the finished level. genHelpUrl fetches a link and stores
 * its token under the level's id, checkHelpResult later asks the server about the stored tokens,
 * and a reply with a time goes to showHelpDone, which records the finish and drops the token. The
 * token file is the state these steps share: it is read again for each change and written back
 * whole, and no copy is kept in the object.
 */
#include "game/library/HelpManager.h"

#include "game/base/JsonOpt.h"
#include "game/library/LevelData.h"
#include "game/library/LevelManager.h"
#include "game/library/StateManager.h"
#include "game/online/NetworkUtils.h"

#include "engine/base/JsonRead.h"
#include "engine/platform/FileUtils.h"

#include <vector>

namespace game {

namespace {

HelpManager::DoneDialog& doneDialog() {
    static auto* dialog = new HelpManager::DoneDialog(); // never destroyed
    return *dialog;
}

} // namespace

void HelpManager::setDoneDialog(DoneDialog dialog) {
    doneDialog() = std::move(dialog);
}

HelpManager& HelpManager::getInstance() {
    static HelpManager* manager = new HelpManager(); // never destroyed
    return *manager;
}

std::string HelpManager::getHelpTokenCacheFile() {
    return eng::FileUtils::getInstance().getWritablePath() + "helps";
}

nlohmann::json HelpManager::loadHelpTokens() const {
    auto text = eng::FileUtils::getInstance().readText(getHelpTokenCacheFile());
    nlohmann::json tokens = text ? eng::readJson(*text) : nlohmann::json();
    // Callers index the result by text key and erase from it, which the JSON library answers with
    // an exception on an array or a number, so anything but an object is replaced here.
    return tokens.is_object() ? tokens : nlohmann::json::object();
}

void HelpManager::saveHelpTokens(const nlohmann::json& tokens) const {
    eng::FileUtils::getInstance().writeText(getHelpTokenCacheFile(), tokens.dump());
}

void HelpManager::saveHelpToken(int levelId, const std::string& token) const {
    // Reads, changes and writes the whole file; a token already stored for the level is replaced.
    nlohmann::json tokens = loadHelpTokens();
    tokens[std::to_string(levelId)] = token;
    saveHelpTokens(tokens);
}

void HelpManager::genHelpUrl(LevelData* level, std::function<void(const std::string& url)> callback) {
    if (!level) {
        if (callback)
            callback("");
        return;
    }
    // Only the id goes into the reply handler, so the level need not outlive the request.
    const int id = level->id;
    NetworkUtils::GET("levels/" + std::to_string(id) + "/help", [this, id, callback](bool ok, const std::string& body) {
        nlohmann::json reply = ok ? eng::readJson(body) : nlohmann::json();
        std::string url, token;
        // The link is handed out only if its token was there to store, since without the token the
        // result could not be asked for later.
        if (reply.is_object() && opt(reply, "url", url) && opt(reply, "token", token) && !url.empty()) {
            saveHelpToken(id, token);
        } else {
            // The url may have been read before the token turned out to be missing, so it is
            // emptied to report failure.
            url.clear();
        }
        if (callback)
            callback(url);
    });
}

void HelpManager::checkHelpResult() {
    nlohmann::json tokens = loadHelpTokens();
    // Keys are collected and erased after the loop, because erasing inside it would invalidate the
    // iterator.
    std::vector<std::string> done;
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        int id = 0;
        try {
            // stoi throws for text that does not start with a number and for a number too large
            // for int.
            id = std::stoi(it.key());
        } catch (...) {
            done.push_back(it.key()); // no level id: nothing to ask after
            continue;
        }
        if (StateManager::getInstance().isFinished(id))
            done.push_back(it.key());
        else if (it->is_string())
            checkHelpResult(it->get<std::string>());
    }
    if (done.empty())
        return;
    for (const std::string& key : done)
        tokens.erase(key);
    saveHelpTokens(tokens);
}

void HelpManager::checkHelpResult(const std::string& token) {
    // Capturing this is sound because the single instance is never destroyed. A failed request or
    // a reply without a time changes nothing, so the token stays stored for the next check.
    NetworkUtils::GET("levels/help/" + token, [this](bool ok, const std::string& body) {
        nlohmann::json reply = ok ? eng::readJson(body) : nlohmann::json();
        if (reply.is_object() && reply.contains("time"))
            showHelpDone(reply);
    });
}

void HelpManager::showHelpDone(const nlohmann::json& reply) {
    // The zero defaults make a reply that lacks either field fail the check below.
    int id = 0;
    float time = 0.f;
    opt(reply, "id", id);
    opt(reply, "time", time);
    if (id == 0 || time <= 0.f)
        return;
    LevelManager::getInstance().loadLevelById(id, [this, id, time](LevelData* level) {
        if (!level)
            return;
        StateManager::getInstance().setFinished(level, time, false);
        if (doneDialog())
            doneDialog()(level, time);
        // The tokens are read again here, as the file may have changed while the level was
        // loading. erase returns the number of entries removed, so the file is written only if the
        // request was still stored.
        nlohmann::json tokens = loadHelpTokens();
        if (tokens.erase(std::to_string(id)) > 0)
            saveHelpTokens(tokens);
    });
}

} // namespace game
