// Child processes on Windows: CreateProcessW with a command line quoted from the argument list
// (never a shell), no console window, in a job object so that a stop ends whatever the child
// started; standard output and standard error share one pipe, and standard input is written
// from memory by a thread of its own.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "platform/process.h"
#include "platform/win32/win32_text.h"
#include "text/utf.h"

namespace tamsor::platform {
namespace {

// Upper bound on how long one turn of the loop in RunChild pauses, and so roughly how late a stop,
// the deadline or new output is noticed.
constexpr DWORD kPollMs = 20;
/// How long a finished run waits for the input thread before cancelling its blocked write.
constexpr DWORD kWriterGraceMs = 1000;

std::wstring Wide(std::string_view utf8) {
    const std::u16string u = text::Utf8ToUtf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string Narrow(const std::wstring& w) {
    return text::Utf16ToUtf8(std::u16string(w.begin(), w.end()));
}

// The first call returns the size with the terminator, the second the length without it: for "C:\"
// n is 4, got is 3 and the value is cut to 3. A variable that is missing, or that grew between the
// two calls, gives an empty string.
std::wstring Environment(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
    value.resize(got < n ? got : 0);
    return value;
}

bool IsFile(const std::string& path) {
    const DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const std::string& path) {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(Wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

/// Closes a handle once.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    explicit Handle(HANDLE v) : h(v) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    // Clearing h lets the destructor run after an explicit reset without closing the handle twice.
    void reset() {
        if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = nullptr;
    }
};

// Both members point at what RunChild and its caller own, so RunChild must not return while the
// thread still runs.
struct InputJob {
    HANDLE pipe;
    const std::string* input;
};

// Runs on its own thread because a child may fill the output pipe before it reads its input;
// writing from the loop that drains the output would then block both sides for good.
DWORD WINAPI WriteInput(void* param) {
    auto* job = static_cast<InputJob*>(param);
    const std::string& s = *job->input;
    std::size_t done = 0;
    while (done < s.size()) {
        // At most 1 MiB goes out per call, which also keeps the cast to DWORD in range: 2.5 MiB is
        // offered as 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(s.size() - done, 1 << 20));
        DWORD written = 0;
        // A write fails once nobody holds the reading end, as when the child exits early. The rest
        // of the input is then dropped without an error.
        if (!WriteFile(job->pipe, s.data() + done, chunk, &written, nullptr) || written == 0) break;
        done += written;
    }
    // Closing the pipe is what the child sees as the end of its input; a child that reads to the
    // end would otherwise wait forever.
    CloseHandle(job->pipe);
    return 0;
}

/// Reads what the pipe holds now; false once it is closed on every writing end.
bool Drain(HANDLE pipe, const ChildRun& run, ChildExit& exit) {
    char buffer[65536];
    while (true) {
        DWORD available = 0;
        // ReadFile on an empty pipe would block, and RunChild could then see neither a stop nor
        // the deadline, so only bytes already reported as available are read.
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
        if (available == 0) return true;
        DWORD got = 0;
        if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) {
            return false;
        }
        CollectOutput(run, exit, buffer, got);
    }
}

}  // namespace

Result<std::string> FindProgram(std::string_view name) {
    std::string extensions = Narrow(Environment(L"PATHEXT"));
    if (extensions.empty()) extensions = ".COM;.EXE;.BAT;.CMD";
    const std::string path = Narrow(Environment(L"PATH"));
    for (const std::string& c : ExecutableCandidates(name, path, ';', extensions, '\\')) {
        if (IsFile(c)) return c;
    }
    return Error("「" + std::string(name) + "」の実行ファイルが%PATH%に見つかりません");
}

Result<ChildExit> RunChild(const ChildRun& run, const StopSignal& stop) {
    const auto fail = [&](DWORD code) {
        return Error("「" + run.program + "」を起動できません: " + detail::SystemMessage(code));
    };
    // Makes both ends of each pipe inheritable; the parent's two are taken back below. A child
    // that inherited inWrite would hold its own input open and never reach its end.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle inRead, inWrite, outRead, outWrite;
    if (!CreatePipe(&inRead.h, &inWrite.h, &inherit, 0) ||
        !CreatePipe(&outRead.h, &outWrite.h, &inherit, 0)) {
        return fail(GetLastError());
    }
    // Only the child's ends are inherited.
    SetHandleInformation(inWrite.h, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead.h, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    si.hStdInput = inRead.h;
    si.hStdOutput = outWrite.h;
    si.hStdError = outWrite.h;
    // Needs to be a writable buffer, since CreateProcessW may modify the command line in place.
    std::wstring commandLine = Wide(WindowsCommandLine(run.program, run.args));
    const std::wstring program = Wide(run.program);
    const std::wstring dir = Wide(run.dir);
    PROCESS_INFORMATION pi{};
    // The child starts suspended so that it joins the job before its first instruction; a process
    // it started earlier than that would be outside the job.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr,
                        IsFolder(run.dir) ? dir.c_str() : nullptr, &si, &pi)) {
        return fail(GetLastError());
    }
    Handle process(pi.hProcess), thread(pi.hThread);
    // A job ends the whole tree on a stop; where the system refuses one, the child alone goes.
    Handle job(CreateJobObjectW(nullptr, nullptr));
    // With this limit, closing the last job handle ends whatever is still in the job, so processes
    // the child left behind do not outlive the return from this function.
    if (job.h != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job.h, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        // A null job is also the sign for the loop below to end the child alone.
        if (!AssignProcessToJobObject(job.h, process.h)) job.reset();
    }
    ResumeThread(thread.h);
    // The parent's copies of the child's ends must go: an open outWrite would keep Drain from ever
    // reporting the pipe closed, and an open inRead would keep writes from failing after the child
    // is gone.
    inRead.reset();
    outWrite.reset();

    InputJob input{inWrite.h, &run.input};
    inWrite.h = nullptr;  // the writer closes it
    Handle writer(CreateThread(nullptr, 0, WriteInput, &input, 0, nullptr));
    // Without a thread the child gets an empty input and the run goes on.
    if (writer.h == nullptr) CloseHandle(input.pipe);

    ChildExit result;
    bool killed = false;
    bool outputOpen = true;
    bool exited = false;
    // Ends only when the child has exited and the output is closed, so a process that inherited
    // the output can prolong the run past the child's exit, until the deadline at the latest.
    while (outputOpen || !exited) {
        if (!killed && (stop.Stopped() || std::chrono::steady_clock::now() >= run.deadline)) {
            if (job.h == nullptr || !TerminateJobObject(job.h, 1)) TerminateProcess(process.h, 1);
            killed = true;
            // A stop wins when the deadline has passed as well.
            result.end = stop.Stopped() ? ChildExit::End::Stopped : ChildExit::End::TimedOut;
        }
        if (outputOpen) outputOpen = Drain(outRead.h, run, result);
        if (!exited) {
            exited = WaitForSingleObject(process.h, kPollMs) == WAIT_OBJECT_0;
        } else if (outputOpen) {
            // The wait on an exited process returns at once, so this pause keeps the loop from
            // spinning.
            Sleep(kPollMs);
        }
        if (exited && killed) {
            // Collects what was written before the kill but does not wait for the pipe to close,
            // since a process outside the job may still hold it.
            Drain(outRead.h, run, result);
            break;
        }
    }
    if (writer.h != nullptr && WaitForSingleObject(writer.h, kWriterGraceMs) != WAIT_OBJECT_0) {
        CancelSynchronousIo(writer.h);
        // The thread uses `input` on this stack frame, so the wait has no limit.
        WaitForSingleObject(writer.h, INFINITE);
    }
    if (!killed) {
        DWORD code = 0;
        GetExitCodeProcess(process.h, &code);
        // Codes above INT_MAX turn negative: 0xFFFFFFFF is reported as -1.
        result.exitCode = static_cast<int>(code);
    }
    return result;
}

}  // namespace tamsor::platform
