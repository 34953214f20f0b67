#pragma once

#include <string>

namespace eng {

// Keys that edit typed text, as the platform reports them while a field is typing.
enum class TextEditKey { kBackspace, kDelete, kLeft, kRight, kHome, kEnd, kReturn, kEscape };

// What a text field hears from the platform's text input while it has the focus (TextInput).
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    // Committed text, UTF-8 (one key, a pasted string or an IME's result).
    virtual void insertText(const std::string& text) = 0;
    // The IME's text being composed, shown but not yet part of the text; empty when composing ends.
    virtual void setCompositionText(const std::string& text) = 0;
    virtual void editKey(TextEditKey key) = 0;
    // The platform took the focus away (the keyboard was closed from outside the field).
    virtual void textInputLost() = 0;
};

} // namespace eng
