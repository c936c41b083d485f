// Small PNG files for the tests that load images by name: one colour over the whole picture.
#pragma once

#include <array>
#include <string>

namespace engine::testing {

// Writes a width x height PNG of the one RGBA colour to `path`; false when it cannot.
bool writeSolidPng(const std::string& path, int width, int height, std::array<unsigned char, 4> rgba);

}  // namespace engine::testing
