#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// The renderer's door to files: textures, sprite sheets, fonts and particle files are read through these
// two functions, which resolve a resource name against the search paths.
// A relative name is tried against each search path in order, then as given; an absolute one as given.
std::string resolveResourcePath(const std::string& name);
// Reads a whole file found by `resolveResourcePath`; false when it cannot be read.
bool readResourceFile(const std::string& name, std::vector<uint8_t>& out);
// Replaces the search paths (each with or without a trailing slash).
void setResourceSearchPaths(std::vector<std::string> paths);
std::vector<std::string> resourceSearchPaths();

} // namespace eng
