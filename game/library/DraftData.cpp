#include "game/library/DraftData.h"

#include "engine/platform/FileUtils.h"

namespace game {

bool DraftData::clear() {
    auto& files = eng::FileUtils::getInstance();
    return files.remove(files.getWritablePath() + kFileName);
}

} // namespace game
