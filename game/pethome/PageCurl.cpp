#include "game/pethome/PageCurl.h"

#include "engine/nodes/RenderTexture.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace game {

namespace {

constexpr float kPi = 3.14159265f;

} // namespace

PageCurl* PageCurl::create(eng::Node* page) {
    auto* curl = new PageCurl();
    if (!curl->init(page)) {
        curl->release();
        return nullptr;
    }
    curl->autorelease();
    return curl;
}

bool PageCurl::init(eng::Node* page) {
    if (!Node::init() || !page)
        return false;
    const eng::Size size = page->getContentSize();
    setContentSize(size);
    picture_ = eng::RenderTexture::create(int(size.width), int(size.height));
    if (!picture_)
        return false;
    // The page drawn alone at its own size: its own placement undone.
    picture_->beginWithClear({0.f, 0.f, 0.f, 0.f});
    picture_->renderNode(page, page->getParentToNodeTransform());
    picture_->end();
    points_.resize(size_t((kColumns + 1) * (kRows + 1)));
    bend();
    return true;
}

void PageCurl::setProgress(float progress) {
    progress_ = std::clamp(progress, 0.f, 1.f);
    bend();
}

eng::Vec2 PageCurl::getPoint(int column, int row) const {
    const Point& p = points_[size_t(row * (kColumns + 1) + column)];
    return {p.x, p.y};
}

void PageCurl::bend() {
    const eng::Size size = getContentSize();
    const float t = progress_;
    // The cone's apex sinks below the spine's foot as the turn goes on, and the cone narrows: the page
    // first lifts at its lower right corner, then rolls over towards the spine. Lengths scale with the page.
    const float unit = size.height / 320.f;
    const float late = std::max(0.f, t - 0.25f);
    const float apex = -(100.f + 500.f * late * late) * unit;
    const float opening = std::sqrt(t);
    const float theta = opening > 0.5f ? kPi / 2 * opening : kPi / 2 * (1.f - opening);
    const float sinTheta = std::sin(theta), cosTheta = std::cos(theta);
    // Past half way the rolled page is seen from the other side of the spine.
    const float turn = (2.f - t) * kPi;
    for (int row = 0; row <= kRows; ++row)
        for (int column = 0; column <= kColumns; ++column) {
            const float x = size.width * float(column) / kColumns;
            const float y = size.height * float(row) / kRows;
            const float radius = std::hypot(x, y - apex);
            const float around = std::asin(std::clamp(x / radius, -1.f, 1.f)) / sinTheta;
            const float circle = radius * sinTheta;
            const float lift = circle * (1.f - std::cos(around));
            Point& p = points_[size_t(row * (kColumns + 1) + column)];
            float px = around <= kPi ? circle * std::sin(around) : 0.f;
            const float pz = lift * cosTheta;
            p.x = pz * std::sin(turn) + px * std::cos(turn);
            p.y = radius + apex - lift * sinTheta;
            p.depth = pz * std::cos(turn) - px * std::sin(turn);
            // Flat parts keep their colour; the more the surface leans, the darker.
            p.shade = 0.7f + 0.3f * std::fabs(std::cos(std::min(around, kPi)));
        }
}

void PageCurl::draw(eng::Renderer& renderer, const eng::AffineTransform& nodeToWorld, uint32_t) {
    if (!picture_ || !picture_->getTexture() || getDisplayedOpacity() == 0)
        return;
    // Cells are drawn from the lowest to the highest, so the rolled part covers what lies under it.
    std::array<int, kColumns * kRows> order;
    std::iota(order.begin(), order.end(), 0);
    auto depthOf = [this](int cell) {
        const int column = cell % kColumns, row = cell / kColumns;
        float sum = 0.f;
        for (int dy = 0; dy <= 1; ++dy)
            for (int dx = 0; dx <= 1; ++dx)
                sum += points_[size_t((row + dy) * (kColumns + 1) + column + dx)].depth;
        return sum;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return depthOf(a) < depthOf(b); });
    const float opacity = getDisplayedOpacity() / 255.f;
    const eng::Color3B tint = getDisplayedColor();
    eng::DrawState state{picture_->getTexture()->backendHandle(),
                         eng::ShaderProgram::builtin(eng::ShaderProgram::kTextured),
                         {},
                         eng::BlendFunc::alphaPremultiplied(),
                         false};
    std::vector<eng::Vertex> quads;
    quads.reserve(order.size() * 4);
    for (int cell : order) {
        const int column = cell % kColumns, row = cell / kColumns;
        // Lower left, lower right, upper left, upper right.
        const int corners[4][2] = {
            {column, row}, {column + 1, row}, {column, row + 1}, {column + 1, row + 1}};
        for (const auto& corner : corners) {
            const Point& p = points_[size_t(corner[1] * (kColumns + 1) + corner[0])];
            const eng::Vec2 at = nodeToWorld.apply({p.x, p.y});
            const float s = p.shade;
            const eng::Color4B color = eng::premultiplied(
                eng::Color4F(tint.r / 255.f * s, tint.g / 255.f * s, tint.b / 255.f * s, opacity));
            // A render texture holds its rows bottom first.
            quads.push_back({at.x, at.y, color, float(corner[0]) / kColumns, float(corner[1]) / kRows});
        }
    }
    renderer.addQuads(state, quads.data(), int(order.size()));
}

} // namespace game
