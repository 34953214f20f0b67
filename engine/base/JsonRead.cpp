/*
 * Runs nlohmann's event parser through a builder that counts open containers and passes each event
 * on to the library's own DOM builder. A callback that returns false stops the parse. `build`
 * turns such a stop, a parse error or a library exception into one result, a discarded value, so
 * callers have a single failure to test for.
 */
#include "engine/base/JsonRead.h"

namespace eng {
namespace {

using Json = nlohmann::json;

// Builds the value as nlohmann's own DOM reader does, and stops the parse at the first array or object
// that opens deeper than the limit.
class DepthLimitedBuilder : public nlohmann::json_sax<Json> {
public:
    // The `false` tells the DOM builder to record errors instead of throwing them, which
    // `failed()` then reads.
    DepthLimitedBuilder(Json& result, int maxDepth) : dom_(result, false), maxDepth_(maxDepth) {}

    bool null() override { return dom_.null(); }
    bool boolean(bool value) override { return dom_.boolean(value); }
    bool number_integer(number_integer_t value) override { return dom_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) override { return dom_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) override {
        return dom_.number_float(value, text);
    }
    bool string(string_t& value) override { return dom_.string(value); }
    bool binary(binary_t& value) override { return dom_.binary(value); }
    // `enter()` is tested first, so a container beyond the limit never reaches the DOM builder.
    bool start_object(std::size_t elements) override { return enter() && dom_.start_object(elements); }
    bool key(string_t& value) override { return dom_.key(value); }
    bool end_object() override {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t elements) override { return enter() && dom_.start_array(elements); }
    bool end_array() override {
        --depth_;
        return dom_.end_array();
    }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        return dom_.parse_error(position, token, error);
    }

    bool failed() const { return tooDeep_ || dom_.is_errored(); }

private:
    // Counts the container being opened: with a limit of 2, [[1]] passes and [[[1]]] stops at the
    // third bracket. A limit of 0 leaves room for bare scalars alone.
    bool enter() {
        if (++depth_ > maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }

    // This type comes from nlohmann's `detail` namespace, which is not public API, so check this
    // class when the library is upgraded.
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int maxDepth_;
    int depth_ = 0;
    bool tooDeep_ = false;
};

template <typename Iterator>
Json build(Iterator first, Iterator last, nlohmann::json::input_format_t format, bool strict, int maxDepth) {
    Json result;
    bool ok = false;
    {
        DepthLimitedBuilder builder(result, maxDepth);
        try {
            ok = Json::sax_parse(first, last, &builder, format, strict) && !builder.failed();
        } catch (const nlohmann::json::exception&) {
            ok = false; // the DOM builder does not throw when told not to; a reader's own check might
        }
    }
    // The result may hold a half-built tree by now; it is dropped so that no caller sees partial
    // data.
    if (!ok)
        return Json(Json::value_t::discarded);
    return result;
}

} // namespace

nlohmann::json readJson(std::string_view text, int maxDepth) {
    // The end is passed explicitly, so the view needs no terminating null.
    return build(text.data(), text.data() + text.size(), nlohmann::json::input_format_t::json, true, maxDepth);
}

nlohmann::json readMsgpack(const uint8_t* data, size_t size, bool strict, int maxDepth) {
    // An empty vector may hand over a null pointer, which is refused here before any arithmetic or
    // reading.
    if (!data)
        return Json(Json::value_t::discarded);
    return build(data, data + size, nlohmann::json::input_format_t::msgpack, strict, maxDepth);
}

} // namespace eng
