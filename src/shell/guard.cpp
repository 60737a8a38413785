// The failure guard.
//
// C++ exceptions are caught by try/catch around the handler. Hardware faults are SEH exceptions
// that C++ cannot catch with GCC, so a vectored exception handler takes those raised by this
// executable's own code while a guarded handler runs on the thread: it points the faulting
// thread at a trampoline that jumps (__builtin_longjmp, no unwinding) back into the innermost
// guard. Objects living in the abandoned frames are not destroyed; the program keeps running,
// which is what the user needs to copy their text out. Faults in other modules are left to
// their own handlers (Wine's and Windows' libraries catch some faults themselves).
//
// Stack traces: the vectored handler sees every exception first, including the one a C++ throw
// raises (code 0x20474343 with GCC), with the thread's register context at the raise. From it
// the stack is walked with RtlLookupFunctionEntry and RtlVirtualUnwind over the x64 unwind
// tables, and each frame printed as module+offset.
#include "shell/guard.h"

#include <array>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "shell/failure_log.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

constexpr DWORD kGccThrow = 0x20474343;
constexpr int kMaxFrames = 48;

struct Frame {
    void* jump[5];  // __builtin_setjmp buffer
    Frame* outer = nullptr;
    std::array<DWORD64, kMaxFrames> trace{};
    int depth = 0;
    DWORD code = 0;
    ULONG_PTR faultInfo[2] = {0, 0};
    DWORD64 faultAddress = 0;
};

thread_local Frame* innermost = nullptr;

DWORD64 gImageBase = 0, gImageEnd = 0;

void walk(const CONTEXT& start, Frame& f) {
    CONTEXT ctx = start;
    f.depth = 0;
    while (f.depth < kMaxFrames && ctx.Rip != 0) {
        f.trace[static_cast<std::size_t>(f.depth++)] = ctx.Rip;
        DWORD64 base = 0;
        PRUNTIME_FUNCTION fn = RtlLookupFunctionEntry(ctx.Rip, &base, nullptr);
        if (!fn) {
            // A leaf function: the return address is on top of the stack.
            ctx.Rip = *reinterpret_cast<DWORD64*>(ctx.Rsp);
            ctx.Rsp += 8;
        } else {
            void* handlerData = nullptr;
            DWORD64 establisher = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, ctx.Rip, fn, &ctx, &handlerData, &establisher,
                             nullptr);
        }
    }
}

[[noreturn]] void backToGuard() {
    __builtin_longjmp(innermost->jump, 1);
}

bool isHardwareFault(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_IN_PAGE_ERROR:
            return true;
        default:
            return false;
    }
}

LONG CALLBACK onException(EXCEPTION_POINTERS* ep) {
    Frame* f = innermost;
    if (!f) return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD& rec = *ep->ExceptionRecord;
    if (rec.ExceptionCode == kGccThrow) {
        walk(*ep->ContextRecord, *f);
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const auto at = reinterpret_cast<DWORD64>(rec.ExceptionAddress);
    if (!isHardwareFault(rec.ExceptionCode) || at < gImageBase || at >= gImageEnd) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    walk(*ep->ContextRecord, *f);
    f->code = rec.ExceptionCode;
    f->faultAddress = at;
    if (rec.NumberParameters >= 2) {
        f->faultInfo[0] = rec.ExceptionInformation[0];
        f->faultInfo[1] = rec.ExceptionInformation[1];
    }
    // Resume in backToGuard on a fresh, aligned spot below the faulting frame.
    CONTEXT& c = *ep->ContextRecord;
    c.Rsp = ((c.Rsp - 1024) & ~DWORD64{15}) - 8;
    c.Rip = reinterpret_cast<DWORD64>(&backToGuard);
    return EXCEPTION_CONTINUE_EXECUTION;
}

std::string moduleOffset(DWORD64 address) {
    HMODULE mod = nullptr;
    char buf[64];
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(address), &mod)) {
        std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(address));
        return buf;
    }
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(mod, path, MAX_PATH);
    std::wstring name(path, n);
    if (const auto cut = name.find_last_of(L"\\/"); cut != std::wstring::npos) {
        name = name.substr(cut + 1);
    }
    std::snprintf(buf, sizeof buf, "+0x%llx",
                  static_cast<unsigned long long>(address - reinterpret_cast<DWORD64>(mod)));
    return utf8(name) + buf;
}

std::string traceText(const Frame& f) {
    std::string s;
    for (int i = 0; i < f.depth; ++i) {
        if (i) s += '\n';
        char num[16];
        std::snprintf(num, sizeof num, "#%d ", i);
        s += num + moduleOffset(f.trace[static_cast<std::size_t>(i)]);
    }
    if (s.empty()) s = "(no stack trace available)";
    return s;
}

std::string hardwareFaultText(const Frame& f) {
    const char* what = "hardware fault";
    switch (f.code) {
        case EXCEPTION_ACCESS_VIOLATION:
            what = "access violation";
            break;
        case EXCEPTION_ILLEGAL_INSTRUCTION:
            what = "illegal instruction";
            break;
        case EXCEPTION_PRIV_INSTRUCTION:
            what = "privileged instruction";
            break;
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            what = "integer division by zero";
            break;
        case EXCEPTION_INT_OVERFLOW:
            what = "integer overflow";
            break;
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
            what = "array bounds exceeded";
            break;
        case EXCEPTION_DATATYPE_MISALIGNMENT:
            what = "misaligned data";
            break;
        case EXCEPTION_IN_PAGE_ERROR:
            what = "in-page error";
            break;
        default:
            break;
    }
    char buf[160];
    if (f.code == EXCEPTION_ACCESS_VIOLATION) {
        const char* op = f.faultInfo[0] == 0   ? "reading"
                         : f.faultInfo[0] == 8 ? "executing"
                                               : "writing";
        std::snprintf(buf, sizeof buf, "%s %s address 0x%llx (exception 0x%08lX) at ", what, op,
                      static_cast<unsigned long long>(f.faultInfo[1]), f.code);
    } else {
        std::snprintf(buf, sizeof buf, "%s (exception 0x%08lX) at ", what, f.code);
    }
    return buf + moduleOffset(f.faultAddress);
}

// A fault that nothing handles ends the process (faults in other modules outside a guard, or
// where the guard leaves them). Before the system takes it, its place and stack go to the error
// log, so that the crash leaves a trace behind.
LONG CALLBACK onUnhandled(EXCEPTION_POINTERS* ep) {
    static Frame f;  // not on the stack that may have overflowed
    const EXCEPTION_RECORD& rec = *ep->ExceptionRecord;
    walk(*ep->ContextRecord, f);
    f.code = rec.ExceptionCode;
    f.faultAddress = reinterpret_cast<DWORD64>(rec.ExceptionAddress);
    if (rec.NumberParameters >= 2) {
        f.faultInfo[0] = rec.ExceptionInformation[0];
        f.faultInfo[1] = rec.ExceptionInformation[1];
    }
    logUnhandledFault(hardwareFaultText(f), traceText(f));
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void installFaultHandler() {
    auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    gImageBase = reinterpret_cast<DWORD64>(base);
    gImageEnd = gImageBase + nt->OptionalHeader.SizeOfImage;
    AddVectoredExceptionHandler(1, onException);
    SetUnhandledExceptionFilter(onUnhandled);
}

#ifdef TAMSOR_TEST_HOOKS
namespace {

UINT testFaultMessage() {
    static const UINT msg = RegisterWindowMessageW(L"TamsorEditorTestFault");
    return msg;
}

[[noreturn]] __attribute__((noinline)) void failForTest(WPARAM kind) {
    if (kind == 1) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    throw std::runtime_error("test fault requested through TamsorEditorTestFault");
}

}  // namespace
#endif

LRESULT guardedCall(const char* source, Handler handler, HWND hwnd, UINT msg, WPARAM wp,
                    LPARAM lp) {
    Frame frame;
    frame.outer = innermost;
    innermost = &frame;
    std::string fault;
    if (__builtin_setjmp(frame.jump) == 0) {
        try {
#ifdef TAMSOR_TEST_HOOKS
            if (msg == testFaultMessage()) failForTest(wp);
#endif
            const LRESULT r = handler(hwnd, msg, wp, lp);
            innermost = frame.outer;
            return r;
        } catch (const std::exception& e) {
            fault = e.what();
        } catch (...) {
            fault = "unknown C++ exception";
        }
    } else {
        fault = hardwareFaultText(frame);
    }
    innermost = frame.outer;
    reportCallbackFailure(source, fault, traceText(frame));
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace tamsor::shell
