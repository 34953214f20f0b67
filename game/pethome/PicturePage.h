#pragma once

#include "engine/scene/Node.h"

#include <vector>

namespace game {

// One page of the photo book, 880 x 1126 points on its paper: two prints (places 2i and 2i + 1 of the
// photos the dog brought, in the order it brought them), each taped to the page with the photo's name
// under it, and the page number "i/10" at the bottom. A place without a photo shows the camera picture and
// the promise that the dog will take photos on its trips.
class PicturePage : public eng::Node {
public:
    static constexpr float kWidth = 880.f;
    static constexpr float kHeight = 1126.f;
    static constexpr int kPlaces = 2;
    static constexpr float kPhotoScale = 4.f;

    // Page `index` (0 to kPageCount - 1 of the book) over the list of photos won.
    static PicturePage* create(int index, const std::vector<int>& photos, int pageCount);

    int getIndex() const { return index_; }
    // The photo shown at place 0 or 1 of this page; -1 for an empty place.
    int getPhoto(int place) const;
    // The photo whose print contains `worldPoint`; -1 on an empty place or beside the prints.
    int photoAt(eng::Vec2 worldPoint) const;
    eng::Node* getPrint(int place) const;

protected:
    PicturePage() = default;
    bool init(int index, const std::vector<int>& photos, int pageCount);

private:
    eng::Node* createPrint(int photo, float tilt);

    int index_ = 0;
    int photos_[kPlaces] = {-1, -1};
    eng::Node* prints_[kPlaces] = {nullptr, nullptr};
};

} // namespace game
