// The program's GTK dialogs live in a module of their own, loaded when the first dialog opens:
// GTK and the fifty-odd libraries under it cost start-up time and memory that a program with
// no dialog open does not need. The module calls back into the program for the engine's
// functions (the program exports its symbols), so both share one engine.
#pragma once

#include <string>
#include <vector>

namespace engine::detail {

// An entry point of the module, which is loaded on the first request. Null, after one log line
// giving the reason, when the module cannot be loaded or lacks the entry point; a failed load
// is not retried.
void* gtkModuleSymbol(const char* name);

// Where the module is looked for, in order: beside the program as installed, then in the
// build tree it was built in.
std::vector<std::string> gtkModuleCandidates();

}  // namespace engine::detail
