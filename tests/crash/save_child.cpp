// The child of the interrupted-save run on the Windows build (tools/crash_save_wine.py): saves
// two contents in turn through one of the editor's writers, for ever, until it is killed.
//   tamsor-save-child WRITER TARGET A B
// WRITER is "document" (a document's save, also for a hard-linked file and the key-binding
// file, which the editor saves as a UTF-8 document without line-break conversion) or "atomic"
// (the whole-file writer of the recovery copies, the session file and the settings file).
// A and B are files holding the two contents. Before each save it prints "begin N", after it
// "end N" (save N writes A when N is even, B when odd), so the parent knows what a kill
// interrupted; a failed save prints "failed N: message" and ends with status 1.
#include <cstdio>
#include <string>

#include "document/document.h"
#include "platform/platform.h"

namespace {

using namespace tamsor;

bool save(const std::string& writer, const std::string& target, const std::string& bytes,
          std::string& error) {
    Status s;
    if (writer == "document") {
        document::Document d;
        d.Text = bytes;
        d.Encoding = document::Encoding::UTF8;
        d.Newline.clear();
        s = d.Save(target, nullptr);
    } else {
        s = platform::WriteFileAtomically(target, bytes);
    }
    if (!s) error = s.error().message();
    return static_cast<bool>(s);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: tamsor-save-child document|atomic TARGET A B\n");
        return 2;
    }
    const std::string writer = argv[1], target = argv[2];
    const Result<std::string> a = platform::ReadFile(argv[3]);
    const Result<std::string> b = platform::ReadFile(argv[4]);
    if (!a || !b) {
        std::fprintf(stderr, "cannot read the contents\n");
        return 2;
    }
    for (long n = 0;; ++n) {
        std::printf("begin %ld\n", n);
        std::fflush(stdout);
        std::string error;
        if (!save(writer, target, n % 2 == 0 ? a.value() : b.value(), error)) {
            std::printf("failed %ld: %s\n", n, error.c_str());
            std::fflush(stdout);
            return 1;
        }
        std::printf("end %ld\n", n);
        std::fflush(stdout);
    }
}
