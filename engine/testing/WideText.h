// UTF-8 to UTF-16 and back, for the Windows tests that call the wide-character API.
#pragma once

#include <string>

namespace engine::testing {

std::wstring wideFromUtf8(const std::string& utf8);
std::string utf8FromWide(const std::wstring& wide);

}  // namespace engine::testing
