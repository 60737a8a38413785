// Child processes: the executable search's candidates, the Windows command line, and real
// children run to their end, stopped and timed out.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace tamsor::platform {
namespace {

using tamsor::testing::TempDir;
using tamsor::testing::Utf8Path;

// The separators and extensions are arguments, so both platforms' rules are tested on either
// system. A name containing a separator skips the search path. Quotes around a Windows folder are
// dropped, and a trailing separator is not doubled. Extensions match without regard to case:
// "gemini.cmd" counts as having .CMD and is tried unchanged first, while ".v2" is not in the list,
// so "tool.v2" is tried only with .EXE added.
TEST(ExecutableCandidates, FollowThePathAndTheExtensions) {
    struct Case {
        std::string name, path;
        char sep;
        std::string exts;
        char dirSep;
        std::vector<std::string> want;
    } cases[] = {
        // POSIX: each folder of PATH, empty entries skipped.
        {"claude", "/usr/bin::/opt/x/", ':', "", '/', {"/usr/bin/claude", "/opt/x/claude"}},
        {"./tool", "/usr/bin", ':', "", '/', {"./tool"}},
        {"/abs/tool", "/usr/bin", ':', "", '/', {"/abs/tool"}},
        {"", "/usr/bin", ':', "", '/', {}},
        // Windows: each extension in turn; a name with one of them is tried as it is first.
        {"codex",
         "C:\\a;\"C:\\Program Files\\b\\\"",
         ';',
         ".EXE;.CMD",
         '\\',
         {"C:\\a\\codex.EXE", "C:\\a\\codex.CMD", "C:\\Program Files\\b\\codex.EXE",
          "C:\\Program Files\\b\\codex.CMD"}},
        {"gemini.cmd",
         "C:\\a",
         ';',
         ".EXE;.CMD",
         '\\',
         {"C:\\a\\gemini.cmd", "C:\\a\\gemini.cmd.EXE", "C:\\a\\gemini.cmd.CMD"}},
        {"tool.v2", "C:\\a", ';', ".EXE", '\\', {"C:\\a\\tool.v2.EXE"}},
        {"C:\\t\\ai", "C:\\a", ';', ".EXE", '\\', {"C:\\t\\ai.EXE"}},
        {"tools\\ai.exe", "C:\\a", ';', ".EXE", '\\', {"tools\\ai.exe", "tools\\ai.exe.EXE"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExecutableCandidates(c.name, c.path, c.sep, c.exts, c.dirSep), c.want) << c.name;
    }
}

// An argument and its form on a Windows command line. The table below serves the direct comparison
// and, on Windows, the round trip through the system's parser, so a new row is checked both ways.
struct QuoteCase {
    std::string arg;
    std::string quoted;
};

const QuoteCase kQuotes[] = {
    {"plain", "plain"},
    {"-p", "-p"},
    {"", "\"\""},
    {"be brief", "\"be brief\""},
    {"tab\there", "\"tab\there\""},
    {"say \"hi\"", "\"say \\\"hi\\\"\""},
    {"\"", "\"\\\"\""},
    // Backslashes are literal unless a quote follows them.
    {"C:\\dir\\file", "C:\\dir\\file"},
    {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
    {"a\\\"b", "\"a\\\\\\\"b\""},
    {"a\\\\ b", "\"a\\\\ b\""},
    {"end\\\\", "end\\\\"},
    {"日本 語", "\"日本 語\""},
};

TEST(WindowsCommandLine, QuotesEachArgument) {
    for (const QuoteCase& c : kQuotes) EXPECT_EQ(QuoteWindowsArgument(c.arg), c.quoted) << c.arg;
    // The program is quoted like the arguments, and the empty argument must appear as "", or it
    // would vanish and shift those after it.
    EXPECT_EQ(WindowsCommandLine("C:\\Program Files\\ai.exe", {"-p", "be brief", ""}),
              "\"C:\\Program Files\\ai.exe\" -p \"be brief\" \"\"");
}

#ifdef _WIN32
// The system's own parser gives every argument back as it was split.
TEST(WindowsCommandLine, RoundTripsThroughCommandLineToArgvW) {
    std::vector<std::string> args{"x"};
    for (const QuoteCase& c : kQuotes) args.push_back(c.arg);
    const std::string line = WindowsCommandLine("C:\\Program Files\\ai.exe", args);
    // A length of -1 converts up to and including the terminating NUL, so n counts it. The extra
    // character does no harm here, as the parser reads the text only up to the first NUL.
    const int n = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), n);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(wide.c_str(), &argc);
    ASSERT_NE(argv, nullptr);
    // One more than the arguments, for the program in argv[0]. This must hold before the loop
    // below indexes argv[i + 1].
    ASSERT_EQ(argc, static_cast<int>(args.size()) + 1);
    EXPECT_STREQ(argv[0], L"C:\\Program Files\\ai.exe");
    for (std::size_t i = 0; i < args.size(); ++i) {
        const int len =
            WideCharToMultiByte(CP_UTF8, 0, argv[i + 1], -1, nullptr, 0, nullptr, nullptr);
        std::string back(static_cast<std::size_t>(len), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i + 1], -1, back.data(), len, nullptr, nullptr);
        // Takes off the NUL that the conversion counted; with it, no comparison would succeed.
        back.resize(back.size() - 1);
        EXPECT_EQ(back, args[i]);
    }
    // CommandLineToArgvW returns the pointers and their texts in one block, so a single LocalFree
    // releases everything.
    LocalFree(argv);
}
#endif

// The offending argument itself is returned, ready for an error message, and an empty text means
// that none was found. Batch files are run by cmd.exe, which reads the line again by its own
// rules: it expands %PATH% even inside quotes, so the usual quoting is not enough. The extension
// is matched in any letter case, as .CMD shows.
TEST(UnsafeBatchArgument, RefusesWhatCmdWouldReadAsSyntax) {
    EXPECT_EQ(UnsafeBatchArgument("C:\\n\\codex.cmd", {"exec", "-", "be brief"}), "");
    EXPECT_EQ(UnsafeBatchArgument("C:\\n\\codex.CMD", {"exec", "a&calc"}), "a&calc");
    EXPECT_EQ(UnsafeBatchArgument("C:\\n\\x.bat", {"%PATH%"}), "%PATH%");
    EXPECT_EQ(UnsafeBatchArgument("C:\\n\\x.bat", {"say \"hi\""}), "say \"hi\"");
    // Executables read their own command line: nothing is refused.
    EXPECT_EQ(UnsafeBatchArgument("C:\\n\\codex.exe", {"a&calc", "%x%"}), "");
}

TEST(FindProgram, FindsTheShellAndReportsAMissingName) {
#ifdef _WIN32
    Result<std::string> found = FindProgram("cmd");
    ASSERT_TRUE(found.ok()) << found.error().message();
    EXPECT_NE(found.value().find("cmd.exe"), std::string::npos) << found.value();
#else
    Result<std::string> found = FindProgram("sh");
    ASSERT_TRUE(found.ok()) << found.error().message();
    EXPECT_EQ(found.value().front(), '/');
#endif
    Result<std::string> missing = FindProgram("tamsor-no-such-tool");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message().rfind("「tamsor-no-such-tool」の実行ファイルが", 0), 0u)
        << missing.error().message();
}

#ifndef _WIN32
// Runs a script with /bin/sh, given by its full path so that no search is involved. Fields not
// named here keep their defaults; tests that need a limit, folder or deadline set it on the
// returned value.
ChildRun Shell(std::string script, std::string input = "") {
    return ChildRun{"/bin/sh", {"-c", std::move(script)}, std::move(input), ""};
}

TEST(RunChild, CollectsOutputAndExitStatus) {
    StopSignal none;
    struct Case {
        ChildRun run;
        std::string output;
        int exitCode;
    } cases[] = {
        // Standard input from memory, written back unchanged (bytes, not text).
        {ChildRun{"/bin/cat", {}, std::string("a\0b\xFF\n", 5), ""}, std::string("a\0b\xFF\n", 5),
         0},
        // Both streams into one buffer, in the order written.
        {Shell("printf out1; printf err >&2; printf out2; exit 3"), "out1errout2", 3},
        // Arguments arrive as split, nothing re-read by a shell.
        {ChildRun{"/bin/echo", {"$HOME", "a b", "'q'"}, "", ""}, "$HOME a b 'q'\n", 0},
        // A child that reads nothing does not stop the input from being offered.
        {Shell("exit 0", std::string(8 << 20, 'x')), "", 0},
    };
    // The last case offers 8 << 20 bytes, 8 MiB, to a child that exits without reading. That is
    // more than a pipe normally holds, so the write is still unfinished when the reader goes away;
    // the broken pipe must neither end the test process nor turn the run into an error.
    for (const Case& c : cases) {
        Result<ChildExit> e = RunChild(c.run, none);
        ASSERT_TRUE(e.ok()) << e.error().message();
        EXPECT_EQ(e.value().end, ChildExit::End::Exited);
        EXPECT_EQ(e.value().output, c.output);
        EXPECT_EQ(e.value().exitCode, c.exitCode);
    }
}

TEST(RunChild, KeepsOutputUpToItsLimit) {
    StopSignal none;
    struct Case {
        std::size_t limit;
        std::size_t kept;
        bool cut;
    } cases[] = {{1000, 1000, true}, {200000, 200000, false}, {0, 0, true}};
    // The child writes 200000 bytes in each case. A limit of exactly that size cuts nothing, and a
    // limit of 0 keeps nothing but still reports the cut.
    for (const Case& c : cases) {
        ChildRun run = Shell("head -c 200000 /dev/zero");
        run.outputLimit = c.limit;
        Result<ChildExit> e = RunChild(run, none);
        ASSERT_TRUE(e.ok());
        // Reading has to go on past the limit: otherwise the child would block on a full pipe, or
        // be ended by a signal once the pipe closed, and would not exit by itself.
        EXPECT_EQ(e.value().end, ChildExit::End::Exited) << "the rest was read and thrown away";
        EXPECT_EQ(e.value().output, std::string(c.kept, '\0'));
        EXPECT_EQ(e.value().outputCut, c.cut) << c.limit;
    }
}

TEST(RunChild, RunsInTheGivenFolderWhenItExists) {
    TempDir dir;
    StopSignal none;
    ChildRun run = Shell("pwd");
    run.dir = Utf8Path(dir.path());
    Result<ChildExit> e = RunChild(run, none);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.value().output, run.dir + "\n");
    run.dir = Utf8Path(dir.path() / "missing");
    // A folder that does not exist is not an error: the child then runs in the current folder of
    // this process.
    e = RunChild(run, none);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.value().output, Utf8Path(std::filesystem::current_path()) + "\n");
}

TEST(RunChild, StopKillsTheChildAndWhatItStarted) {
    StopSignal stop;
    // RunChild blocks until the child is done, so the stop has to come from another thread. The
    // 100 ms give the shell time to print "started" first.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.Stop();
    });
    // The sleep is a grandchild holding the output pipe: it goes with the group.
    Result<ChildExit> e = RunChild(Shell("printf started; sleep 60; echo never"), stop);
    // Joined before any ASSERT, since a failing one returns from the test, and destroying a thread
    // that was not joined ends the whole program. The thread also uses `stop` by reference.
    stopper.join();
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.value().end, ChildExit::End::Stopped);
    // What arrived before the stop is kept. If the sleep survived, it would hold the pipe open and
    // the read could last the full minute.
    EXPECT_EQ(e.value().output, "started");
}

TEST(RunChild, TheDeadlineKillsTheChild) {
    StopSignal none;
    ChildRun run = Shell("sleep 60");
    // The deadline is a point in time, not a duration, so time spent before the call counts too.
    // The steady clock is not moved by changes to the system time.
    run.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    Result<ChildExit> e = RunChild(run, none);
    ASSERT_TRUE(e.ok());
    // A timeout has its own end value, so callers can tell it from a stop that was asked for.
    EXPECT_EQ(e.value().end, ChildExit::End::TimedOut);
}

TEST(RunChild, AMissingProgramIsAnError) {
    StopSignal none;
    // A program that cannot be started gives a failed result with the system's reason, rather than
    // a normal exit with a status such as the shell's 127.
    Result<ChildExit> e = RunChild(ChildRun{"/nonexistent/tool", {}, "", ""}, none);
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().message(),
              "「/nonexistent/tool」を起動できません: No such file or directory");
}
#else
TEST(RunChild, RunsTheShellWithArgumentsAndExitStatus) {
    Result<std::string> cmd = FindProgram("cmd");
    ASSERT_TRUE(cmd.ok());
    StopSignal none;
    Result<ChildExit> e = RunChild(ChildRun{cmd.value(), {"/c", "echo", "hello"}, "", ""}, none);
    ASSERT_TRUE(e.ok()) << e.error().message();
    // The echo built into cmd ends its line with CR LF, and the output is handed over as bytes,
    // without translation.
    EXPECT_EQ(e.value().output, "hello\r\n");
    EXPECT_EQ(e.value().exitCode, 0);
    e = RunChild(ChildRun{cmd.value(), {"/c", "exit", "3"}, "", ""}, none);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.value().exitCode, 3);
    Result<ChildExit> missing = RunChild(ChildRun{"C:\\nonexistent\\tool.exe", {}, "", ""}, none);
    ASSERT_FALSE(missing.ok());
    // Only the start is compared, because the reason after it comes from Windows and depends on
    // its display language.
    EXPECT_EQ(missing.error().message().rfind("「C:\\nonexistent\\tool.exe」を起動できません: ", 0),
              0u);
}
#endif

}  // namespace
}  // namespace tamsor::platform
