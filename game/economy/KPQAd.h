#pragma once

#include "game/economy/KPQAdInfo.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace game {

// The house advertisement of the promotion server, fetched once per launch. The device registers with
// the server on its first "login" and keeps the id it is given (the guid, in the file "kpqad" of the
// writable directory) until the server no longer knows it. Main thread.
//
// The advertisement's picture is downloaded through the remote image loader and the dialog shown by the
// screens above; both are hooks installed at start-up (installGameWiring). An advertisement whose picture
// has not arrived is never shown; a failed download shows nothing.
class KPQAd {
public:
    static constexpr const char* kGuidFile = "kpqad";

    struct Hooks {
        // Downloads a picture: (true, local path) or (false, "") later, on the main thread.
        std::function<void(const std::string& url, std::function<void(bool ok, const std::string& path)> done)>
            loadImage;
        // Shows the advertisement's dialog.
        std::function<void(const KPQAdInfo& info)> showDialog;
    };
    // Installs `hooks` and returns the ones they replace.
    static Hooks installHooks(Hooks hooks);

    // Logs the device in ("login"), once per launch: with a known guid the app's version, build and
    // language, otherwise the device's registration. A reply's "guid" is stored, its "ad" becomes the
    // current advertisement.
    static void load();
    // Shows the advertisement now if its picture is downloaded, otherwise once the download finishes
    // (once: a second call while waiting changes nothing).
    static void showIfReady();
    // Tells the promotion server that the advertisement was seen ("impression") or pressed ("click"):
    // {"event": "_ad_impression_4"}; the reply is ignored.
    static void reportImpression(const KPQAdInfo& info);
    static void reportClick(const KPQAdInfo& info);
    // True for an http or https link, the only links an advertisement may open.
    static bool isWebLink(const std::string& url);
    static bool isShowWhenReady();
    // The advertisement of the last successful login; none before.
    static const std::optional<KPQAdInfo>& getCurrent();
    // The guid in memory, else the one in the file (read once); empty when the device is not registered.
    static const std::string& getGuid();
    // Forgets everything held in memory (tests).
    static void reset();

    // Sends `name` to the promotion server: POST of `body` when it is not empty, else GET, with the guid
    // header when a guid is known. A 200 reply that parses gives (true, reply), after storing any "guid"
    // it holds; a 401 forgets the guid and deletes its file; anything else gives (false, null).
    using Callback = std::function<void(bool ok, const nlohmann::json& reply)>;
    static void sendRequest(const std::string& name, const std::string& body, Callback callback);

    // The login body for the device as the host describes it.
    static nlohmann::json loginBody();
};

} // namespace game
