// A short, stable digest of bytes: the UIDs of exported entries and the sync's record of what
// each side held are made of it, so it must give the same digits from one version to the next.
#pragma once

#include <string>
#include <string_view>

namespace conv {

// A 16-digit hexadecimal FNV-1a digest of the bytes.
std::string digest_of(std::string_view bytes);

}  // namespace conv
