#include "game/economy/KPQAd.h"

namespace game {

namespace {

bool showWhenReady = false;

} // namespace

void KPQAd::showIfReady() {
    // No advertisement is fetched yet, so none is ever ready now: the request waits for the download.
    showWhenReady = true;
}

bool KPQAd::isShowWhenReady() {
    return showWhenReady;
}

void KPQAd::reset() {
    showWhenReady = false;
}

} // namespace game
