// Recovery copy names.
#include "app/recovery.h"

namespace tamsor::app {

std::string RecoveryKey(std::string_view path, std::string_view title) {
    std::string key(path);
    key += '|';
    key += title;
    return key;
}

std::string RecoveryFileName(std::span<const unsigned char> digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    for (std::size_t i = 0; i < 8 && i < digest.size(); ++i) {
        name += kHex[digest[i] >> 4];
        name += kHex[digest[i] & 15];
    }
    return name + ".txt";
}

bool WantsRecovery(bool dirty, std::size_t textBytes) {
    return dirty && textBytes <= kMaxRecoveryBytes;
}

}  // namespace tamsor::app
