#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace game {

class LevelData;

// Help requests: a player stuck on a level sends a friend a link; when the friend finishes the level the
// player is told and the level counts as finished. The tokens of the player's requests live in "helps"
// in the writable directory, a JSON object from level id (decimal text) to token. Single instance, main
// thread.
class HelpManager {
public:
    // What the screen above shows once a friend finished a level for the player; start-up installs the
    // dialog (installGameWiring). Without one nothing is shown.
    using DoneDialog = std::function<void(LevelData* level, float seconds)>;
    static void setDoneDialog(DoneDialog dialog);

    static HelpManager& getInstance();

    // GET "levels/%d/help": stores the reply's token for the level and calls back with its "url"; "" on
    // failure.
    void genHelpUrl(LevelData* level, std::function<void(const std::string& url)> callback);
    // Asks after every stored request; those whose level is finished here already are dropped.
    void checkHelpResult();
    // GET "levels/help/" + token; a reply with "time" is a finished request.
    void checkHelpResult(const std::string& token);
    // {"id", "time"}: loads the level, records it finished (not uploaded), shows the dialog and drops the
    // request. Nothing for an id of 0, a time of 0 or less, or a level that cannot be had.
    void showHelpDone(const nlohmann::json& reply);

    // The stored tokens (an empty object when the file is missing or does not read).
    nlohmann::json loadHelpTokens() const;
    void saveHelpTokens(const nlohmann::json& tokens) const;
    void saveHelpToken(int levelId, const std::string& token) const;
    static std::string getHelpTokenCacheFile();

private:
    HelpManager() = default;
};

} // namespace game
