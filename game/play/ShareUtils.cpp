#include "game/play/ShareUtils.h"

#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/library/StateManager.h"

#include "engine/base/RefPtr.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/FileUtils.h"

#include <cstdio>

namespace game {
namespace {

constexpr int kShareText = 125; // "Share"

bool isChinesePlatform(int platform) {
    return platform >= nimbo::kSocialQQ && platform <= nimbo::kSocialWeChatMoments;
}

} // namespace

std::string getShareMessage(const LevelData* level, int platform) {
    const bool chinese = isChinesePlatform(platform) || Settings::getLang() == kLanguageChinese;
    if (level->isMine())
        return chinese ? "我在《Tessaly》中创建的拼图，快来试试吧!"
                       : "I created a puzzle in #Tessaly. Can you resolve it? #TessalyBuilder";
    if (!chinese)
        return "Found an amazing puzzle in #Tessaly";
    char text[160];
    std::snprintf(text, sizeof text, "我%d秒钟完成了这个拼图，不服来战!",
                  int(StateManager::getInstance().getFinishTime(level->id)));
    return text;
}

void shareLevel(LevelData* level, int platform) {
    if (!level)
        return;
    nimbo::share(platform, "", getShareMessage(level, platform), "", level->getShareUrl());
}

void saveShareImage(eng::Node* node, eng::Size size, std::function<void(const std::string&)> callback) {
    eng::RenderTexture* texture =
        node ? eng::RenderTexture::create(int(size.width), int(size.height)) : nullptr;
    if (!texture) {
        if (callback)
            callback({});
        return;
    }
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string folder = files.getWritablePath() + "share";
    if (!files.isDirectoryExist(folder))
        files.createDirectory(folder);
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
        return L_STR(kShareText);
    }
}

} // namespace game
