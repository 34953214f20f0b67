/*
 * Renders a node into a picture file for sharing and maps platform ids to button images and
 * labels. saveShareImage prepares the target and the folder first, then draws, then hands the
 * texture to the save, whose completion reports the path. The two lookups share the same cases and
 * fall back to a general share button.
 */
#include "game/ui/ShareImage.h"

#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/FileUtils.h"

namespace game {
namespace {

constexpr int kShareText = 125; // "Share"

} // namespace

void saveShareImage(eng::Node* node, eng::Size size, std::function<void(const std::string&)> callback) {
    // Fractions of the size are cut off, so 320.9 becomes 320. A null node and a failed render
    // target take the same exit, where the callback runs before this function returns.
    eng::RenderTexture* texture =
        node ? eng::RenderTexture::create(int(size.width), int(size.height)) : nullptr;
    if (!texture) {
        if (callback)
            callback({});
        return;
    }
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string folder = files.getWritablePath() + "share";
    if (!files.isDirectoryExist(folder) && !files.createDirectory(folder)) {
        // Nowhere to write the picture: no attempt that can only fail.
        if (callback)
            callback({});
        return;
    }
    // Opaque white, because JPEG stores no alpha: areas the node leaves uncovered come out white.
    texture->beginWithClear({1.f, 1.f, 1.f, 1.f});
    texture->renderNode(node);
    texture->end();
    texture->saveToFile(folder + "/tessaly.jpg", eng::Image::Format::kJPEG,
                        [keepNode = eng::RefPtr<eng::Node>(node),
                         keepTexture = eng::RefPtr<eng::RenderTexture>(texture),
                         callback = std::move(callback)](bool ok, const std::string& path) {
                            if (callback)
                                callback(ok ? path : std::string());
                        });
}

std::string getPlatformIcon(int platform) {
    switch (platform) {
    case nimbo::kSocialFacebook:
        return "share/btn_fb.png";
    case nimbo::kSocialTwitter:
        return "share/btn_twitter.png";
    case nimbo::kSocialQQ:
        return "share/btn_qq.png";
    case nimbo::kSocialQZone:
        return "share/btn_qzone.png";
    case nimbo::kSocialWeChat:
        return "share/btn_wechat.png";
    case nimbo::kSocialWeChatMoments:
        return "share/btn_moment.png";
    default:
        return "share/btn_more.png";
    }
}

std::string getPlatformName(int platform) {
    switch (platform) {
    case nimbo::kSocialFacebook:
        return "Facebook";
    case nimbo::kSocialTwitter:
        return "Twitter";
    case nimbo::kSocialQQ:
        return "QQ";
    case nimbo::kSocialQZone:
        return "QZone";
    case nimbo::kSocialWeChat:
        return "微信";
    case nimbo::kSocialWeChatMoments:
        return "朋友圈";
    default:
        // The fallback label comes from the string table and so follows the game's language,
        // unlike the fixed names above.
        return L_STR(kShareText);
    }
}

} // namespace game
