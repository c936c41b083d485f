// The two texts an import produces from its records: the commands for the clipboard and the
// descriptions for the log. Shared by the export screen and the command-line converter so
// both hand out the same bytes.
#pragma once

#include <string>

#include "app/core/DataEntry.h"

namespace vemra::tallymark::tallymarker::data {

// Every record's command line in list order, nothing between them: one command per line,
// each ending in a line feed.
std::string joinCommands(const EntryList& entries);

// Every record's description in list order, nothing between them.
std::string joinDescriptions(const EntryList& entries);

}  // namespace vemra::tallymark::tallymarker::data
