/*
 * Starts a child process with CreateProcessW, waits for it and gathers what it wrote, either from
 * two files or from the cells of the console screen. Both ways build the command line with
 * commandLineOf and pass the start result to finish, which waits and closes the process handles.
 * Output is read only after finish returns, since the child may still be writing before that. The
 * console way relies on the screen starting empty, and so it clears the screen before returning.
 */
#include <windows.h>

#include "app/convert/tests/ProgramRunner.h"
#include "app/testing/CoreTestSupport.h"
#include "engine/testing/WideText.h"

namespace vemra::tallymark::converter::testing {
namespace {

using engine::testing::utf8FromWide;
using engine::testing::wideFromUtf8;

// Quoting as the C runtime's argument splitter undoes it: backslashes double only before a
// quote.
std::wstring quoted(const std::wstring& argument) {
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A quote needs its preceding backslashes doubled plus one to escape itself: one backslash
        // and a quote become three backslashes and a quote. Before any other character the held
        // backslashes are written unchanged.
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

std::wstring commandLineOf(const std::string& program, const std::vector<std::string>& arguments) {
    std::wstring commandLine = quoted(wideFromUtf8(program));
    for (const std::string& argument : arguments) {
        commandLine += L" " + quoted(wideFromUtf8(argument));
    }
    return commandLine;
}

// Waits for the started process and takes its exit status; -1 when it did not start.
int finish(BOOL started, const PROCESS_INFORMATION& process) {
    if (!started) {
        return -1;
    }
    int status = -1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    if (GetExitCodeProcess(process.hProcess, &exitCode)) {
        // Exit codes are unsigned, so the cast turns large ones negative: 0xC0000005 becomes
        // -1073741819.
        status = static_cast<int>(exitCode);
    }
    // CreateProcessW hands over a thread handle and a process handle, and both must be closed even
    // though only the process is waited on.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// The rows above the cursor, as the console holds them.
std::string consoleRows(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info)) {
        return {};
    }
    std::string shown;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    // The cursor's own row is left out, so a last line counts only if the program ended it with a
    // line feed.
    for (SHORT y = 0; y < info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
        std::wstring text = row.substr(0, read);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased and only its line feed remains.
        text.erase(text.find_last_not_of(L' ') + 1);
        shown += utf8FromWide(text) + "\n";
    }
    return shown;
}

// Blanks the whole buffer, not just the visible window, and moves the cursor home. Both matter to
// the next run, because consoleRows reads from row 0 down to the cursor.
void clearConsole(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(console, &info)) {
        DWORD written = 0;
        FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y,
                                    COORD{0, 0}, &written);
        SetConsoleCursorPosition(console, COORD{0, 0});
    }
}

// The handle is inheritable so that the child can write through it. CREATE_ALWAYS empties a file
// left by an earlier run, so old output cannot mix with new. The caller closes the handle.
HANDLE createInheritableFile(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.bInheritHandle = TRUE;
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &attributes, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::string& workingDirectory,
                      const std::vector<std::string>& arguments, const std::filesystem::path& scratch,
                      const std::string& standardInput) {
    ProgramRun run;
    std::wstring commandLine = commandLineOf(program, arguments);
    const std::filesystem::path outPath = scratch / "stdout";
    const std::filesystem::path errPath = scratch / "stderr";
    HANDLE output = createInheritableFile(outPath);
    HANDLE error = createInheritableFile(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    // Without a named file the child shares this process's own standard input, which is why that
    // handle is not closed below.
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!standardInput.empty()) {
        SECURITY_ATTRIBUTES attributes{};
        attributes.nLength = sizeof(attributes);
        attributes.bInheritHandle = TRUE;
        input = CreateFileW(wideFromUtf8(standardInput).c_str(), GENERIC_READ, FILE_SHARE_READ, &attributes,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION process{};
    const std::wstring directory = wideFromUtf8(workingDirectory);
    // CreateProcessW may modify the command line, so it gets a writable buffer. Handle inheritance
    // must be TRUE for the standard handles in startup to reach the child.
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &process);
    // The child holds its own inherited copies, so these can be closed while it is still running.
    CloseHandle(output);
    CloseHandle(error);
    if (!standardInput.empty() && input != INVALID_HANDLE_VALUE) {
        CloseHandle(input);
    }
    run.status = finish(started, process);
    run.standardOutput = tallymarker::testing::readFileBytes(outPath);
    run.standardError = tallymarker::testing::readFileBytes(errPath);
    return run;
}

ConsoleRun runProgramOnConsole(const std::string& program, const std::string& workingDirectory,
                               const std::vector<std::string>& arguments) {
    ConsoleRun run;
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.bInheritHandle = TRUE;
    // CONOUT$ names the console's screen even when this process's own output is redirected. Read
    // access is needed to fetch the rows afterwards. Without a console the result keeps status -1
    // and no text.
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &attributes, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return run;
    }
    std::wstring commandLine = commandLineOf(program, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    // Both streams share one handle, so their text appears on screen in the order the child wrote
    // it.
    startup.hStdOutput = console;
    startup.hStdError = console;
    PROCESS_INFORMATION process{};
    const std::wstring directory = wideFromUtf8(workingDirectory);
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &process);
    run.status = finish(started, process);
    run.shown = consoleRows(console);
    clearConsole(console);
    CloseHandle(console);
    return run;
}

}  // namespace vemra::tallymark::converter::testing
