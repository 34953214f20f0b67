/*
 * Holds at most one client and passes typed text, composition and edit keys on to it, dropping
 * them while none is attached.
 */
#include "engine/ui/TextInput.h"

namespace eng {

TextInput& TextInput::getInstance() {
    static TextInput* instance = new TextInput();
    return *instance;
}

void TextInput::attach(TextInputClient* client, const Rect& fieldBox) {
    if (!client)
        return;
    if (client_ && client_ != client) {
        TextInputClient* previous = client_;
        // Cleared before the callback, so a detach() made from textInputLost() matches nothing and
        // leaves the keyboard open for the new client.
        client_ = nullptr;
        previous->textInputLost();
    }
    client_ = client;
    if (keyboard_.open)
        keyboard_.open(fieldBox);
}

void TextInput::detach(TextInputClient* client) {
    if (!client || client_ != client)
        return;
    client_ = nullptr;
    if (keyboard_.close)
        keyboard_.close();
}

void TextInput::insertText(const std::string& text) {
    if (client_ && !text.empty())
        client_->insertText(text);
}

void TextInput::setCompositionText(const std::string& text) {
    if (client_)
        client_->setCompositionText(text);
}

void TextInput::editKey(TextEditKey key) {
    if (client_)
        client_->editKey(key);
}

void TextInput::keyboardClosed() {
    if (!client_)
        return;
    TextInputClient* client = client_;
    // Cleared first here too: a detach() from the callback then returns early and does not call
    // keyboard_.close again.
    client_ = nullptr;
    client->textInputLost();
}

} // namespace eng
