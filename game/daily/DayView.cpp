/*
 * Builds one calendar cell: a number label and, for a finished level, a thumbnail that takes its
 * place. initDay sets up the label and asks the level for its data; the load's callback then calls
 * showPicture, which hides the number only once a thumbnail exists.
 */
#include "game/daily/DayView.h"

#include "game/library/LevelData.h"
#include "game/ui/Fonts.h"
#include "game/ui/LevelThumb.h"

#include "engine/nodes/Label.h"

namespace game {

DayView* DayView::create(int day, LevelData* level) {
    auto* view = new DayView();
    if (!view->initDay(day, level)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool DayView::initDay(int day, LevelData* level) {
    if (!KPQButton::init(""))
        return false;
    day_ = day;
    level_ = level;
    setContentSize({SIZE, SIZE});
    setAnchorPoint({0.5f, 0.5f});
    // Read once here, so a level finished later shows as finished only in a newly made cell.
    finished_ = level && level->isFinished();

    number_ = eng::Label::createWithTTF(std::to_string(day), defaultBoldFontName(), 32.f);
    number_->setAnchorPoint({0.5f, 0.5f});
    number_->setPosition(SIZE / 2, SIZE / 2);
    number_->setTextColor(eng::Color4B::fromArgb(level ? kNumberColor : kEmptyColor));
    addChild(number_, 1);
    if (!level) {
        setTouchEnabled(false);
        return true;
    }
    if (finished_) {
        // The number stands in until the picture is there; a picture that cannot be had leaves it.
        eng::RefPtr<DayView> self(this);
        // The captured reference keeps the cell alive until the callback is gone, even if its page
        // was cleared meanwhile.
        level->loadData([self](bool ok) {
            if (ok)
                self->showPicture();
        });
    }
    return true;
}

void DayView::showPicture() {
    // A repeated callback finds thumb_ set and adds no second thumbnail.
    if (thumb_ || !level_ || !level_->data)
        return;
    thumb_ = LevelThumb::create(level_.get(), {SIZE, SIZE}, 0.f, true);
    if (!thumb_)
        return;
    thumb_->setAnchorPoint({0.5f, 0.5f});
    thumb_->setPosition(SIZE / 2, SIZE / 2);
    addChild(thumb_, 1);
    thumb_->startAnimating();
    number_->setVisible(false);
}

void DayView::select(bool selected) {
    selected_ = selected;
    if (level_)
        number_->setTextColor(eng::Color4B::fromArgb(selected ? kSelectedColor : kNumberColor));
}

} // namespace game
