#pragma once

#include <string>

namespace eng {

class EditBox;

// Told what happens in an edit box. Only editBoxReturn must be written.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    // The player changed the text (typing or deleting; not setText).
    virtual void editBoxTextChanged(EditBox*, const std::string& /*text*/) {}
    // The return key was pressed; editing ends right after.
    virtual void editBoxReturn(EditBox* editBox) = 0;
    virtual void editBoxEditingDidEnd(EditBox*) {}
};

} // namespace eng
