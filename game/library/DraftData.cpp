/*
 * Keeps one drawing on disk between sessions. save turns it into text at once and leaves the
 * writing to a task, while load and clear work on the file during the call. load hands out only
 * what passes isDraft and moves other content aside.
 */
#include "game/library/DraftData.h"

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/AsyncTaskPool.h"
#include "engine/platform/FileUtils.h"

#include <string>

namespace game {

namespace {

std::string draftPath() {
    return eng::FileUtils::getInstance().getWritablePath() + DraftData::kFileName;
}

bool isDraft(const nlohmann::json& value) {
    if (value.is_null())
        return true;
    if (!value.is_object())
        return false;
    // Only the outer shape is checked. The entries inside the two arrays are left to the code that
    // reads the draft.
    for (const char* key : {"blocks", "masks"})
        if (value.contains(key) && !value[key].is_array())
            return false;
    return true;
}

} // namespace

void DraftData::save(const nlohmann::json& draft) {
    // The text is made here, so edits after the hand-over never reach a write in progress.
    std::string text = draft.dump();
    // The task owns its text and path, both made on the calling thread. The new text may not be on
    // disk yet when save returns.
    eng::AsyncTaskPool::getInstance().enqueue(
        [text = std::move(text), path = draftPath()] { eng::FileUtils::getInstance().writeText(path, text); });
}

bool DraftData::load(nlohmann::json& draft) {
    auto& files = eng::FileUtils::getInstance();
    const std::string path = draftPath();
    if (!files.isFileExist(path))
        return false;
    std::optional<std::string> text = files.readText(path);
    nlohmann::json value = eng::readJson(text ? *text : std::string());
    // The caller's draft is assigned only after all these checks pass, so a failed load leaves it
    // as it was.
    if (text && !text->empty() && !value.is_discarded() && isDraft(value)) {
        draft = std::move(value);
        return true;
    }
    const std::string bad = files.getWritablePath() + kBadFileName;
    // Clears the way for the rename, which on some platforms fails when the target exists.
    files.remove(bad);
    const bool kept = files.renameFile(path, bad);
    eng::logWarning("draft: %s is not a draft (%zu bytes), %s", kFileName, text ? text->size() : size_t(0),
                    kept ? "kept as draft.json.bad" : "could not be moved aside");
    return false;
}

bool DraftData::clear() {
    auto& files = eng::FileUtils::getInstance();
    return files.remove(files.getWritablePath() + kFileName);
}

} // namespace game
