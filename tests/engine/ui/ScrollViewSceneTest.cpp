/*
 * Checks how a scroll view answers touches, code and time. The container's y is the measure
 * throughout: it is -2400 at the top (600 - 3000) and 0 at the bottom, and it grows as the finger
 * moves up. The fixture collects the view's events, and a probe widget placed in the container
 * records which touches reach it, so a test can tell whether a gesture went to the view, the
 * widget or both. Simulated time moves only when a test ticks or advances the app, or plays a
 * gesture through it.
 */
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Scene.h"
#include "engine/testing/HeadlessApp.h"
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace eng;

namespace {

// A 400 x 600 vertical scroll view at (100, 100) over a 400 x 3000 container, shown from its top.
struct ScrollFixture {
    HeadlessApp app;
    Scene* scene = Scene::create();
    ScrollView* view = ScrollView::create(Size(400, 600));
    std::vector<ScrollView::EventType> events;

    explicit ScrollFixture(bool bounce = true) {
        view->setPosition(100, 100);
        view->setBounceEnabled(bounce);
        view->setInnerContainerSize(Size(400, 3000));
        // The listener stores into this fixture through `this`, so the fixture must not be copied
        // or moved once built.
        view->addEventListener([this](ScrollView*, ScrollView::EventType type) { events.push_back(type); });
        scene->addChild(view);
        app.runScene(scene);
        app.tick();
    }
    float y() const { return view->getInnerContainerPosition().y; }
    // Looks through all events since the start or the last clear, whatever their order or number.
    bool saw(ScrollView::EventType type) const {
        return std::find(events.begin(), events.end(), type) != events.end();
    }
};

// A widget that records what it hears.
struct Probe {
    Widget* widget = Widget::create();
    std::vector<std::string> heard;

    explicit Probe(Node* parent, Vec2 position) {
        widget->setContentSize(Size(200, 100));
        // The widget is centred on `position`, given in container coordinates. With the view at
        // its top, (200, 2800) lies at world (100 + 200, 100 - 2400 + 2800) = (300, 500).
        widget->setPosition(position);
        widget->setTouchEnabled(true);
        widget->addTouchEventListener([this](Widget* w, Widget::TouchEventType type) {
            // Indexed by the enum's value, so the names must stay in the order of the touch event
            // types.
            const char* names[] = {"began", "moved", "ended", "canceled"};
            std::string name = names[int(type)];
            if (type == Widget::TouchEventType::kEnded)
                name += w->isReleasedInside() ? " inside" : " outside";
            // Repeats are folded, so a drag of many steps gives one "moved" and the expected lists
            // do not depend on the number of frames.
            if (heard.empty() || heard.back() != name)
                heard.push_back(name);
        });
        widget->addClickEventListener([this](Widget*) { heard.push_back("click"); });
        parent->addChild(widget);
    }
};

} // namespace

TEST(ScrollView, StartsAtTheTopOfItsContainer) {
    ScrollFixture f;
    EXPECT_FLOAT_EQ(f.y(), 600.f - 3000.f);
    EXPECT_FLOAT_EQ(f.view->getScrolledPercentVertical(), 0.f);
}

TEST(ScrollView, AFlingGlidesOnAndSettlesInsideTheBounds) {
    ScrollFixture f;
    float start = f.y();
    // 300 points in 5 frames: 3600 points per second upwards.
    f.app.drag({300, 200}, {300, 500}, 5);
    float released = f.y();
    // During the drag the container follows the finger point for point; the glide adds to it only
    // after the release.
    EXPECT_FLOAT_EQ(released - start, 300.f);
    EXPECT_TRUE(f.view->isAutoScrolling());
    f.app.advance(0.1);
    EXPECT_GT(f.y(), released);
    f.app.advance(4.0);
    EXPECT_FALSE(f.view->isAutoScrolling());
    float settled = f.y();
    f.app.advance(0.5);
    EXPECT_FLOAT_EQ(f.y(), settled);
    // From -2100 at the release, the glide has to carry the container past -1800 but not beyond
    // the bottom at 0.
    EXPECT_GT(settled, released + 300.f);
    EXPECT_LE(settled, 0.f);
    EXPECT_TRUE(f.saw(ScrollView::EventType::kAutoscrollEnded));
}

TEST(ScrollView, AFingerThatRestsBeforeLettingGoLeavesNoGlide) {
    ScrollFixture f;
    f.app.touchDown({300, 200});
    for (int i = 1; i <= 5; ++i) {
        f.app.tick();
        f.app.touchMove({300, 200 + 40.f * i});
    }
    // The pause lets the speed of the moves before it fade, so the release has nothing to throw
    // the container with.
    f.app.advance(0.3);
    f.app.touchUp({300, 400});
    float released = f.y();
    f.app.advance(1.0);
    EXPECT_FLOAT_EQ(f.y(), released);
}

TEST(ScrollView, APullPastTheTopFollowsAtHalfSpeedAndSpringsBack) {
    ScrollFixture f;
    float top = f.y();
    f.app.touchDown({300, 500});
    f.app.tick();
    f.app.touchMove({300, 400});
    f.app.tick();
    // 100 points down past the edge move the container 50.
    EXPECT_FLOAT_EQ(f.y(), top - 50.f);
    // Resting here keeps the pull's own speed out of the release, so what follows is the spring
    // back alone.
    f.app.advance(0.3);
    f.app.touchUp({300, 400});
    EXPECT_TRUE(f.saw(ScrollView::EventType::kBounceTop));
    f.app.advance(ScrollView::kBounceBackDuration + 0.05);
    EXPECT_FLOAT_EQ(f.y(), top);
    EXPECT_TRUE(f.saw(ScrollView::EventType::kScrollToTop));
}

TEST(ScrollView, WithoutBounceTheContainerStopsAtItsEdges) {
    // False turns bouncing off before the container gets its size.
    ScrollFixture f(false);
    float top = f.y();
    // The finger moves down 300 points while the top is already showing, so there is nowhere to
    // go.
    f.app.drag({300, 500}, {300, 200}, 5);
    f.app.advance(1.0);
    EXPECT_FLOAT_EQ(f.y(), top);
    // A long fling towards the bottom ends exactly there.
    for (int i = 0; i < 4; ++i)
        f.app.drag({300, 150}, {300, 650}, 4);
    // The four drags cover 4 x 500 = 2000 of the 2400 points, so the glide has to do the rest and
    // then stop at the edge.
    f.app.advance(5.0);
    EXPECT_FLOAT_EQ(f.y(), 0.f);
}

TEST(ScrollView, ADragThatStartsOnAButtonScrollsAndCancelsTheButton) {
    ScrollFixture f;
    // Centred under the touch at (300, 500), as long as the view is still at its top.
    Probe button(f.view->getInnerContainer(), {200, 2800});
    float start = f.y();
    f.app.touchDown({300, 500});
    f.app.tick();
    f.app.touchMove({300, 505}); // within the threshold: still the button's
    EXPECT_FLOAT_EQ(f.y(), start);
    EXPECT_TRUE(button.widget->isHighlighted());
    f.app.tick();
    f.app.touchMove({300, 560});
    f.app.tick();
    // The finger rests so that no glide adds to the 60 points checked below.
    f.app.advance(0.2);
    f.app.touchUp({300, 560});
    // The button hears the small move, then a cancel in place of an end, and so no click.
    EXPECT_EQ(button.heard, (std::vector<std::string>{"began", "moved", "canceled"}));
    EXPECT_FALSE(button.widget->isHighlighted());
    // The whole movement scrolled, the part within the threshold included.
    EXPECT_FLOAT_EQ(f.y(), start + 60.f);
}

TEST(ScrollView, ATapOnAButtonClicksItAndDoesNotScroll) {
    ScrollFixture f;
    Probe button(f.view->getInnerContainer(), {200, 2800});
    float start = f.y();
    f.app.tap({300, 500});
    // The end comes before the click, and a still finger gives no "moved" between them.
    EXPECT_EQ(button.heard, (std::vector<std::string>{"began", "ended inside", "click"}));
    EXPECT_FLOAT_EQ(f.y(), start);
}

TEST(ScrollView, ATouchThatCatchesAGlideStopsItWithoutClicking) {
    ScrollFixture f;
    // A widget over the whole container, so the touch lands on it wherever the glide has got to.
    Probe button(f.view->getInnerContainer(), {200, 1500});
    // Centred at (200, 1500), this size reaches from (0, 0) to (400, 3000), the whole container.
    button.widget->setContentSize(Size(400, 3000));
    f.app.drag({300, 150}, {300, 650}, 4);
    f.app.advance(0.05);
    // The rest means nothing unless the glide is still running, so the test stops here if it is
    // not.
    ASSERT_TRUE(f.view->isAutoScrolling());
    Vec2 onButton(300, 400);
    f.app.touchDown(onButton);
    // The touch itself stops the glide, before a frame has passed or the finger has lifted.
    EXPECT_FALSE(f.view->isAutoScrolling());
    float caught = f.y();
    f.app.tick();
    f.app.touchUp(onButton);
    f.app.advance(0.5);
    EXPECT_FLOAT_EQ(f.y(), caught);
    // The drag landed on the widget too, so only the absence of a click is checked and not the
    // full list.
    EXPECT_TRUE(std::find(button.heard.begin(), button.heard.end(), "click") == button.heard.end());
}

TEST(ScrollView, OnlyThePartOfAWidgetInsideTheViewCanBeTouched) {
    ScrollFixture f;
    // Container y is -2400, so this widget spans world y 10 to 110 across the view's bottom edge at 100.
    Probe half(f.view->getInnerContainer(), {200, 2360});
    // Inside the widget's 10 to 110 but below the view's edge at 100, so it must not be heard.
    f.app.tap({300, 60});
    EXPECT_TRUE(half.heard.empty());
    f.app.tap({300, 105});
    EXPECT_EQ(half.heard.back(), "click");
}

TEST(ScrollView, ClipsItsContentToItsBoundsWithAScissor) {
    ScrollFixture f;
    f.app.tick();
    const auto& commands = f.app.renderBackend().lastCommands();
    auto push = std::find_if(commands.begin(), commands.end(), [](const RenderCommand& c) {
        return c.type == RenderCommand::Type::kPushScissor;
    });
    // Checked before `push` is dereferenced, which would be invalid at the end of the list.
    ASSERT_NE(push, commands.end());
    EXPECT_EQ(push->rect, Rect(100, 100, 400, 600));
    // The search starts at the push, so a pop that came earlier would not count as its match.
    EXPECT_TRUE(std::any_of(push, commands.end(), [](const RenderCommand& c) {
        return c.type == RenderCommand::Type::kPopScissor;
    }));
}

TEST(ScrollView, ScrollsByCodeAtOnceOrOverTime) {
    ScrollFixture f;
    f.view->jumpToBottom();
    EXPECT_FLOAT_EQ(f.y(), 0.f);
    EXPECT_TRUE(f.saw(ScrollView::EventType::kScrollToBottom));
    f.view->jumpToPercentVertical(50);
    // Percent counts from the top over the scrollable 3000 - 600 = 2400 points: -2400 + 1200 =
    // -1200.
    EXPECT_FLOAT_EQ(f.y(), -1200.f);
    EXPECT_FLOAT_EQ(f.view->getScrolledPercentVertical(), 50.f);

    // Cleared so that the events checked below can only come from the timed scroll.
    f.events.clear();
    f.view->scrollToTop(0.5f, false);
    f.app.advance(0.25);
    // With false as the second argument half the time covers half the way: from -1200 towards
    // -2400, that is -1800.
    EXPECT_NEAR(f.y(), -1800.f, 1.f);
    f.app.advance(0.3);
    EXPECT_FLOAT_EQ(f.y(), -2400.f);
    EXPECT_TRUE(f.saw(ScrollView::EventType::kScrollToTop));
    EXPECT_TRUE(f.saw(ScrollView::EventType::kAutoscrollEnded));
    // Targets beyond the container are clamped.
    f.view->jumpToInnerContainerPosition({-50, 500});
    // The container is as wide as the view, so x can only be 0, and y may not rise above 0.
    EXPECT_EQ(f.view->getInnerContainerPosition(), Vec2(0, 0));
}

TEST(ScrollView, GrowingTheContainerKeepsWhatIsShownAtTheTop) {
    ScrollFixture f;
    f.view->jumpToPercentVertical(50);
    // How far the view's top lies above the container's: 600 - (-1200 + 3000) = -1200, so 1200
    // points are hidden above. Keeping that at a height of 4000 puts y at -2200.
    float topGap = 600.f - (f.y() + 3000.f);
    f.view->setInnerContainerSize(Size(400, 4000));
    EXPECT_FLOAT_EQ(600.f - (f.y() + 4000.f), topGap);
    // A container smaller than the view takes the view's size.
    f.view->setInnerContainerSize(Size(100, 100));
    EXPECT_EQ(f.view->getInnerContainerSize(), Size(400, 600));
    EXPECT_EQ(f.view->getInnerContainerPosition(), Vec2(0, 0));
}
