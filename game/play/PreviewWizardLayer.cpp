/*
 * Creates the tip by handing a corner and its text to WizardLayer, returning null when that fails.
 */
#include "game/play/PreviewWizardLayer.h"

#include "game/base/StringTable.h"

namespace game {

PreviewWizardLayer* PreviewWizardLayer::create() {
    auto* layer = new PreviewWizardLayer();
    if (!layer->init(kBottomLeft, L_STR(165))) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

} // namespace game
