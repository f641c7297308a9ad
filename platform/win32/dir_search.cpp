// Win32 directory search over FindFirstFileW. Names are UTF-8, the pattern too.
#include <string>

#include "platform/dir_search.h"
#include "platform/errors.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// The DOS attribute bits share their values with FILE_ATTRIBUTE_*; no entry of a
// Win32 search is a volume label.
uint8_t AttributesOf(const WIN32_FIND_DATAW& data) {
  return static_cast<uint8_t>(data.dwFileAttributes &
                              (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive));
}

}  // namespace

struct DirSearch::Impl {
  win32::ScopedFindHandle find;
  uint8_t mask = 0;
  uint8_t kept = 0xFF;  // the attribute bits the search hands out
  bool have_pending = false;  // FindFirstFileW's entry, not yet handed out
  WIN32_FIND_DATAW data{};
};

DirSearch::DirSearch() : impl_(std::make_unique<Impl>()) {}
DirSearch::~DirSearch() = default;

bool DirSearch::First(std::string_view pattern, uint8_t mask, SearchDetail detail) {
  impl_ = std::make_unique<Impl>();
  impl_->mask = mask;
  if (detail == SearchDetail::kWithoutReadOnly) impl_->kept = static_cast<uint8_t>(~kAttrReadOnly);
  const std::size_t sep = pattern.find_last_of("\\/:");
  if (pattern.empty() || sep == pattern.size() - 1) {
    SetDosError(pattern.empty() ? dos::kFileNotFound : dos::kPathNotFound);
    return false;
  }
  impl_->find.Reset(FindFirstFileW(win32::Wide(pattern).c_str(), &impl_->data));
  if (!impl_->find.valid()) {
    const uint16_t code = DosCodeFromNative(static_cast<int>(GetLastError()), dos::kFileNotFound);
    SetDosError(code == dos::kNoMoreFiles ? dos::kFileNotFound : code);
    return false;
  }
  impl_->have_pending = true;
  if (Next()) return true;
  SetDosError(dos::kFileNotFound);
  return false;
}

bool DirSearch::Next() {
  Impl& s = *impl_;
  if (!s.find.valid()) {
    SetDosError(dos::kNoMoreFiles);
    return false;
  }
  for (;;) {
    if (!s.have_pending && !FindNextFileW(s.find.get(), &s.data)) break;
    s.have_pending = false;
    const uint8_t attr = AttributesOf(s.data) & s.kept;
    if (!MaskAdmits(attr, s.mask)) continue;
    entry_ = DirEntry{win32::Utf8(s.data.cFileName), attr};
    SetDosError(0);
    return true;
  }
  s.find.Reset();
  SetDosError(dos::kNoMoreFiles);
  return false;
}

}  // namespace platform
