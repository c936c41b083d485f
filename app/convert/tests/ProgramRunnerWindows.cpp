#include <windows.h>

#include "app/convert/tests/ProgramRunner.h"
#include "app/core/tests/CoreTestSupport.h"

namespace vemra::tallymark::converter::testing {
namespace {

std::wstring wideFromUtf8(const std::string& utf8) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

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
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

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
    std::wstring commandLine = quoted(wideFromUtf8(program));
    for (const std::string& argument : arguments) {
        commandLine += L" " + quoted(wideFromUtf8(argument));
    }
    const std::filesystem::path outPath = scratch / "stdout";
    const std::filesystem::path errPath = scratch / "stderr";
    HANDLE output = createInheritableFile(outPath);
    HANDLE error = createInheritableFile(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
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
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        directory.c_str(), &startup, &process);
    CloseHandle(output);
    CloseHandle(error);
    if (!standardInput.empty() && input != INVALID_HANDLE_VALUE) {
        CloseHandle(input);
    }
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        if (GetExitCodeProcess(process.hProcess, &exitCode)) {
            run.status = static_cast<int>(exitCode);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    run.standardOutput = tallymarker::testing::readFileBytes(outPath);
    run.standardError = tallymarker::testing::readFileBytes(errPath);
    return run;
}

}  // namespace vemra::tallymark::converter::testing
