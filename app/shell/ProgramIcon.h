// The program's window icon: a 32 x 32 RGBA PNG drawn by tools/programicon.
#pragma once

#include <cstddef>

namespace vemra::tallymark {

extern const unsigned char kProgramIcon[];
extern const std::size_t kProgramIconSize;

}  // namespace vemra::tallymark
