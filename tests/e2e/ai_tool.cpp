// Stand-ins for a command-line AI tool, for the end-to-end tests of the AI panel. One source,
// built once per behaviour (TAMSOR_AI_TOOL_MODE):
//   upper  writes its standard input back with ASCII letters upper-cased
//   args   writes "cwd: " and its working folder, each argument on a line of its own,
//          "--- stdin ---", its standard input, and
//          "to stderr" on standard error; exits with status 3 when the first argument is --fail
//   sjis   writes a Japanese line in Shift-JIS
//   sleep  writes "sleeping" and sleeps for a minute
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace {

std::string readInput() {
    std::string in;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) in.append(buf, n);
    return in;
}

void write(const std::string& s, FILE* to = stdout) {
    std::fwrite(s.data(), 1, s.size(), to);
    std::fflush(to);
}

std::string utf8(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const std::string mode = TAMSOR_AI_TOOL_MODE;
    if (mode == "upper") {
        std::string in = readInput();
        for (char& c : in) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        write(in);
        return 0;
    }
    if (mode == "args") {
        wchar_t cwd[MAX_PATH];
        const DWORD n = GetCurrentDirectoryW(MAX_PATH, cwd);
        std::string out = "cwd: " + utf8(n > 0 && n < MAX_PATH ? cwd : L"?") + "\n";
        for (int i = 1; i < argc; ++i) out += utf8(argv[i]) + "\n";
        out += "--- stdin ---\n" + readInput();
        write(out);
        write("to stderr\n", stderr);
        return argc > 1 && std::wstring(argv[1]) == L"--fail" ? 3 : 0;
    }
    if (mode == "sjis") {
        write("\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x8C\x8B\x89\xCA\x82\xC5\x82\xB7\r\n");
        return 0;
    }
    if (mode == "sleep") {
        write("sleeping\n");
        Sleep(60000);
        return 0;
    }
    return 2;
}
