/*
 * Builds the share text for a level and hands it with the level's link to the native bridge.
 * Platform and game language together choose between Chinese and English, and whether the level is
 * the player's own chooses the wording.
 */
#include "game/play/ShareUtils.h"

#include "game/base/Language.h"
#include "game/base/Settings.h"
#include "game/base/StringTable.h"
#include "game/bridge/Nimbo.h"
#include "game/library/LevelData.h"
#include "game/library/StateManager.h"

#include <cstdio>

namespace game {
namespace {

bool isChinesePlatform(int platform) {
    // Relies on the Chinese platforms having consecutive values, with QQ first and WeChat Moments
    // last.
    return platform >= nimbo::kSocialQQ && platform <= nimbo::kSocialWeChatMoments;
}

} // namespace

// `level` must not be null here; only shareLevel checks for that.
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

} // namespace game
