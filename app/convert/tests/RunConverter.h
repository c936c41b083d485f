// Runs the converter in-process on arguments a test builds as strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/convert/ConverterCommand.h"

namespace vemra::tallymark::converter::testing {

inline ConverterOutput runOn(const std::vector<std::string>& arguments) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return runConverter(views);
}

}  // namespace vemra::tallymark::converter::testing
