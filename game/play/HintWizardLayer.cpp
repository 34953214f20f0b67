/*
 * Builds the tip layer from string 164 at kBottomRight, giving null if init fails.
 */
#include "game/play/HintWizardLayer.h"

#include "game/base/StringTable.h"

namespace game {

HintWizardLayer* HintWizardLayer::create() {
    auto* layer = new HintWizardLayer();
    if (!layer->init(kBottomRight, L_STR(164))) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

} // namespace game
