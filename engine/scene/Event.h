#pragma once

namespace eng {

class Node;

// The keys the game hears: the back key (Escape on a desktop), the menu key, the keys of keyboard play,
// and kUndo and kRedo (the desktop's Ctrl+Z and Ctrl+Shift+Z / Ctrl+Y).
enum class KeyCode {
    kUnknown,
    kBack,
    kMenu,
    kEnter,
    kSpace,
    kLeft,
    kRight,
    kUp,
    kDown,
    kUndo,
    kRedo,
    kTab,
    kBackspace,
    kH,
    kP
};

// What a listener is told besides the touch or key itself. The event family (Event, EventTouch,
// EventKeyboard) shares this header.
class Event {
public:
    enum class Type { kTouch, kKeyboard };

    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;

    Type getType() const { return type_; }
    // No listener after the current one gets the event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being called (null for a fixed-priority listener).
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* node) { currentTarget_ = node; }

private:
    Type type_;
    bool stopped_ = false;
    Node* currentTarget_ = nullptr;
};

class EventTouch : public Event {
public:
    enum class Phase { kBegan, kMoved, kEnded, kCancelled };

    explicit EventTouch(Phase phase) : Event(Type::kTouch), phase_(phase) {}
    Phase getPhase() const { return phase_; }

private:
    Phase phase_;
};

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::kKeyboard), key_(key), pressed_(pressed) {}
    KeyCode getKeyCode() const { return key_; }
    bool isPressed() const { return pressed_; }

private:
    KeyCode key_;
    bool pressed_;
};

} // namespace eng
