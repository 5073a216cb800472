// The parts of the test support that talk to Windows.
#include "TestSupport.h"

#include <windows.h>

#include <psapi.h>

#include <filesystem>
#include <random>
#include <stdexcept>

namespace tarvilo::test {

namespace {

std::wstring Wide(const std::string& text) {
    // The conversion call treats a length of zero as an error, so empty text is answered here.
    if (text.empty()) return {};
    // The first call only measures. With the length given, no closing null is counted: the two
    // bytes of one Cyrillic letter give a size of 1.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring& argument) {
    // An empty argument must go on to be quoted, or it would vanish from the command line.
    // Backslashes alone need no quoting, so C:\dir passes as it is.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    // Length of the current run of backslashes, held back until the next character shows whether
    // the run must be doubled. In a\"b the run of one meets a quote, so 1 * 2 + 1 = 3 backslashes
    // are written before it: the parser reads them as one backslash and a literal quote.
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only where a quote follows them.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

// Owns one system handle and closes it at the end of its scope. Copying is barred because two
// owners would close the same handle twice. Both null and INVALID_HANDLE_VALUE count as no handle,
// since Windows calls differ in which of them they return on failure.
class Handle {
  public:
    explicit Handle(HANDLE handle) : Handle_(handle) {}
    ~Handle() {
        if (Handle_ != INVALID_HANDLE_VALUE && Handle_ != nullptr) CloseHandle(Handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return Handle_; }

  private:
    HANDLE Handle_;
};

Handle InheritableOutput(const std::string& path) {
    // The TRUE marks the handle as inheritable; without it the tool could not use the handle as
    // its standard stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
    return Handle(file);
}

Handle InheritableInput(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // OPEN_EXISTING makes a missing input an error here, where the output's CREATE_ALWAYS would
    // make an empty file.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    return Handle(file);
}

} // namespace

ScratchDir::ScratchDir(const std::string& parent) {
    const std::filesystem::path base =
        parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            base / ("tarvilo-test-" + std::to_string(random() % 1000000000u));
        // Creating the folder is also the test that the name is free: the call fails when the name
        // exists, so two test programs cannot both take one folder, and the loser draws another
        // number.
        if (CreateDirectoryW(candidate.wstring().c_str(), nullptr)) {
            Path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder under " + base.string());
}

ProcessResult RunCli(const std::vector<std::string>& args, std::string_view standardInput) {
    ScratchDir streams;
    const std::string inPath = streams / "stdin";
    const std::string outPath = streams / "stdout";
    const std::string errPath = streams / "stderr";
    WriteFile(inPath, standardInput);
    ProcessResult result;
    {
        // The block's end closes these handles before the output files are read back.
        const Handle in = InheritableInput(inPath);
        const Handle out = InheritableOutput(outPath);
        const Handle err = InheritableOutput(errPath);
        // The program's path is quoted as well, because CreateProcessW is given no separate
        // program name and takes it from the start of this line; a blank in the path would
        // otherwise split it.
        std::wstring commandLine = Quoted(Wide(TARVILO_CLI));
        for (const std::string& argument : args)
            commandLine += L' ' + Quoted(Wide(argument));

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Without this flag the three handles below are ignored. They also need the TRUE for
        // inheritance in the CreateProcessW call.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.Get();
        startup.hStdOutput = out.Get();
        startup.hStdError = err.Get();
        PROCESS_INFORMATION process{};
        // Under wine a start has been seen to fail for a moment while other
        // tests started programs too; starting is not what is tested here.
        bool started = false;
        DWORD error = 0;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            if (attempt > 0) Sleep(200);
            // The line is passed as a writable buffer because CreateProcessW may change it in
            // place.
            started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, nullptr, &startup, &process) != 0;
            // Read at once, before another system call can overwrite it.
            if (!started) error = GetLastError();
        }
        if (!started)
            throw std::runtime_error("cannot start " + std::string(TARVILO_CLI) + " (error " +
                                     std::to_string(error) + ")");
        // Held open past the tool's end: its exit code and peak memory are asked for through this
        // handle.
        const Handle running(process.hProcess);
        const Handle thread(process.hThread);
        WaitForSingleObject(running.Get(), INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(running.Get(), &code);
        // A crash code above the range of int turns negative: 0xC0000005 becomes -1073741819.
        result.ExitStatus = static_cast<int>(code);
        PROCESS_MEMORY_COUNTERS memory{};
        // The peak comes in bytes. When the query fails, the result keeps its 0.
        if (GetProcessMemoryInfo(running.Get(), &memory, sizeof memory))
            result.PeakMemoryKiB = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    }
    result.Stdout = ReadFile(outPath);
    result.Stderr = ReadFile(errPath);
    return result;
}

unsigned long long FreeBytes(const std::string& path) {
    ULARGE_INTEGER available{};
    // The second argument receives what the calling user may still use, which a quota can make
    // less than the disk's free space. A failed query gives 0, the same as a full disk.
    if (!GetDiskFreeSpaceExW(Wide(path).c_str(), &available, nullptr, nullptr)) return 0;
    return available.QuadPart;
}

} // namespace tarvilo::test
