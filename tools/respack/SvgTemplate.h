#pragma once

#include "tools/respack/Manifest.h"

#include <string>

namespace respack {

// Fills the placeholders of an SVG source. A placeholder is `{{expression | filter | ...}}`:
// - the expression is a number, a parameter, or arithmetic over them with + - * / and parentheses
//   (`{{w - 8}}`, `{{h / 2}}`); a parameter whose value is not a number (a colour, a word) stands alone,
//   and such a value may carry filters of its own (`fill=#FFAE3A|gray`), applied first;
// - colour filters: `light(f)` mixes with white by f, `dark(f)` with black, `gray` desaturates and
//   lightens (the greyed cells), `alpha(a)` appends an alpha to #RRGGBB as an rgba() colour.
// An unknown parameter or filter is an error naming it.
class SvgTemplate {
public:
    static bool expand(const std::string& text, const Params& params, std::string& out, std::string& error);
};

} // namespace respack
