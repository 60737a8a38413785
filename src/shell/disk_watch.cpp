// Files changed by other programs while they are open.
#include "shell/disk_watch.h"

#include "app/disk_change.h"
#include "app/titles.h"
#include "platform/platform.h"
#include "shell/app_state.h"
#include "shell/failure_log.h"
#include "shell/handles.h"
#include "shell/tabs.h"
#include "shell/winapi.h"

namespace tamsor::shell {
namespace {

std::string overwriteQuestion(std::string_view title) {
    return "「" + std::string(title) +
           "」は、開いた後に他のプログラムによって変更されています。\n"
           "上書きすると、その変更は失われます。上書き保存しますか？";
}

std::string reloadQuestion(std::string_view title) {
    return "「" + std::string(title) +
           "」が他のプログラムによって変更されました。\n"
           "ファイルを読み込み直しますか？（編集中の内容は失われます）\n"
           "「いいえ」を選ぶと、編集中の内容をそのまま残します。";
}

// The change, with an unsure stamp settled by comparing the bytes with those last read or
// written. When they are equal, the stamp is trusted from now on.
app::DiskChange settle(Tab& t, const std::optional<platform::FileStamp>& now) {
    app::DiskChange change = app::CompareStamp(t.disk, now);
    if (change != app::DiskChange::Unsure) return change;
    const std::int64_t at = clockNow();
    Result<std::string> bytes = platform::ReadFile(t.d->Path, document::kMaxFileSize);
    if (bytes && t.d->Source.Known && bytes.value() == t.d->Source.Bytes) {
        t.disk.takenAt = at;
        return app::DiskChange::Same;
    }
    return app::DiskChange::Changed;
}

}  // namespace

std::int64_t clockNow() {
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    const std::int64_t steps =
        static_cast<std::int64_t>((std::uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime);
    constexpr std::int64_t kEpochSteps = 116444736000000000;  // 1601 -> 1970 in 100 ns steps
    return (steps - kEpochSteps) * 100;
}

void DiskWatch::remember(Tab& t) {
    t.disk = {};
    if (t.d->Path.empty()) return;
    t.disk.takenAt = clockNow();
    if (Result<std::optional<platform::FileStamp>> stamp = platform::StampFile(t.d->Path)) {
        t.disk.known = stamp.value();
    }
}

bool DiskWatch::confirmSave(Tab& t) {
    if (t.d->Path.empty()) return true;
    Result<std::optional<platform::FileStamp>> now = platform::StampFile(t.d->Path);
    if (!now) return true;  // the save itself reports what is wrong with the file
    if (app::BeforeSave(settle(t, now.value())) == app::SaveCheck::Proceed) return true;
    return mbox(theApp.hwnd, overwriteQuestion(t.d->Title), app::kAppName,
                MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) == IDYES;
}

void DiskWatch::activated(HWND mainWindow, bool active) {
    if (active && !checking_) startTimer(mainWindow, kTimerDiskCheck, kDiskCheckAfterActivation);
}

void DiskWatch::check() {
    // A question box activates the editor again when it closes: no second round meanwhile.
    if (checking_ || theApp.saving) return;
    const ScopedFlag busy(checking_);
    // By identity: a tab may close while a question is open.
    std::vector<Tab*> tabs;
    for (auto& t : theApp.tabs) tabs.push_back(t.get());
    for (Tab* t : tabs) {
        const auto alive = [&] {
            for (auto& u : theApp.tabs) {
                if (u.get() == t) return true;
            }
            return false;
        };
        // A restored tab not shown yet reads its file when shown: nothing of it to compare.
        if (!alive() || t->d->Path.empty() || t->waiting || t->unreadable) continue;
        Result<std::optional<platform::FileStamp>> now = platform::StampFile(t->d->Path);
        if (!now) continue;
        const app::DiskChange change = settle(*t, now.value());
        switch (app::OnActivate(change, t->d->Dirty, t->disk, now.value())) {
            case app::ActivateAction::Nothing:
                break;
            case app::ActivateAction::ReloadQuietly:
                // The visual view holds a converted copy of the text: it is left as it is.
                if (!t->d->Visual && reloadTab(*t)) remember(*t);
                break;
            case app::ActivateAction::AskReload: {
                const int answer = mbox(theApp.hwnd, reloadQuestion(t->d->Title), app::kAppName,
                                        MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING);
                if (!alive()) break;
                if (answer == IDYES && !t->d->Visual && reloadTab(*t)) {
                    remember(*t);
                } else {
                    t->disk.dismissed = now.value();
                }
                break;
            }
        }
    }
}

}  // namespace tamsor::shell
