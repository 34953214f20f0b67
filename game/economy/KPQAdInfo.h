#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace game {

// One house advertisement of the promotion server: {"id", "img" (picture URL), "url" (link)}, each
// optional, and where its picture was saved once downloaded.
struct KPQAdInfo {
    int id = 0;
    std::string img;
    std::string url;
    std::string localPath; // empty until the picture is downloaded

    // Takes the members present with the right type; the others keep their value.
    void readJson(const nlohmann::json& json);
};

} // namespace game
