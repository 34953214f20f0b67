#pragma once

#include "engine/base/Geometry.h"
#include "engine/ui/TextInputClient.h"

#include <functional>
#include <string>

namespace eng {

// The one way typed text reaches the engine. A field attaches itself when it starts typing, which opens
// the platform's keyboard (on the desktop: SDL text input with its IME, placed over the field), and
// detaches when it ends, which closes it. The platform side hands typed text, the IME's composition and
// the edit keys in here; they go to the attached field. Without a platform keyboard (headless runs)
// attaching still works and tests type through the same calls. Main thread only.
class TextInput {
public:
    // What opens and closes the platform's keyboard. `open` gets the field's box in design points.
    struct Keyboard {
        std::function<void(const Rect& fieldBox)> open;
        std::function<void()> close;
    };

    static TextInput& getInstance();

    void setKeyboard(Keyboard keyboard) { keyboard_ = std::move(keyboard); }

    // `client` takes the focus from whichever field had it (which hears textInputLost).
    void attach(TextInputClient* client, const Rect& fieldBox);
    // Ends typing when `client` has the focus; nothing otherwise.
    void detach(TextInputClient* client);
    TextInputClient* getClient() const { return client_; }
    bool isActive() const { return client_ != nullptr; }

    // --- From the platform ----------------------------------------------------------------------------
    void insertText(const std::string& text);
    void setCompositionText(const std::string& text);
    void editKey(TextEditKey key);
    // The platform closed its keyboard by itself.
    void keyboardClosed();

private:
    TextInput() = default;

    Keyboard keyboard_;
    TextInputClient* client_ = nullptr;
};

} // namespace eng
