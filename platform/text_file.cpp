// Text files on every platform: our own buffers over the backend's raw calls
// (raw_file.h), the line rules, and the pending-error model of errors.h.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/files.h"
#include "platform/raw_file.h"

namespace platform {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;
enum class Mode { kClosed, kRead, kWrite };
}  // namespace

struct TextFile::Impl {
  RawFile::Handle file = RawFile::kNoHandle;
  Mode mode = Mode::kClosed;
  std::vector<char> buffer = std::vector<char>(kBufferSize);
  std::size_t pos = 0, len = 0;
  bool at_eof = false;

  // Makes at least one byte available; false at the end or on a read error.
  bool Fill() {
    if (pos < len) return true;
    if (at_eof) return false;
    pos = len = 0;
    const std::ptrdiff_t n = RawFile::Read(file, buffer.data(), buffer.size());
    if (n > 0) {
      len = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0) RaiseIoError(100);
    at_eof = true;
    return false;
  }

  bool FlushBuffer() {
    const bool ok = RawFile::Write(file, buffer.data(), len);
    if (!ok) RaiseIoError(101);
    len = 0;
    return ok;
  }

  // Opens for `mode`, closing what was open; failures leave their code pending.
  void Open(const std::string& name, Mode new_mode) {
    uint16_t code = FileFaults::Hit('o');
    if (code == 0 && name.empty()) code = 2;
    RawFile::Handle opened = RawFile::kNoHandle;
    if (code == 0) opened = RawFile::Open(name, new_mode == Mode::kWrite, code);
    if (opened == RawFile::kNoHandle) {
      RaiseIoError(code);
      return;
    }
    file = opened;
    mode = new_mode;
    pos = len = 0;
    at_eof = false;
  }
};

TextFile::TextFile() : impl_(std::make_unique<Impl>()) {}

TextFile::~TextFile() {
  if (impl_->file != RawFile::kNoHandle) RawFile::Close(impl_->file);
}

void TextFile::Assign(std::string_view name) { name_ = std::string(name); }

bool TextFile::IsOpen() const { return impl_->mode != Mode::kClosed; }

void TextFile::Reset() {
  if (IoErrorPending()) return;
  if (IsOpen()) Close();
  impl_->Open(name_, Mode::kRead);
}

void TextFile::Rewrite() {
  if (IoErrorPending()) return;
  if (IsOpen()) Close();
  impl_->Open(name_, Mode::kWrite);
}

std::string TextFile::ReadLine(std::size_t limit) {
  std::string line;
  if (IoErrorPending()) return line;
  if (impl_->mode != Mode::kRead) {
    RaiseIoError(104);
    return line;
  }
  if (const uint16_t code = FileFaults::Hit('r')) {
    RaiseIoError(code);
    return line;
  }
  Impl& f = *impl_;
  while (f.Fill()) {
    const char* begin = f.buffer.data() + f.pos;
    const char* end = f.buffer.data() + f.len;
    const char* stop = begin;
    while (stop != end && *stop != '\r' && *stop != '\n') ++stop;
    const std::size_t room = limit > line.size() ? limit - line.size() : 0;
    line.append(begin, std::min<std::size_t>(room, static_cast<std::size_t>(stop - begin)));
    f.pos += static_cast<std::size_t>(stop - begin);
    if (stop == end) continue;
    const char terminator = *stop;
    ++f.pos;
    if (terminator == '\r' && f.Fill() && f.buffer[f.pos] == '\n') ++f.pos;
    break;
  }
  return line;
}

bool TextFile::AtEnd() {
  if (IoErrorPending()) return true;
  if (impl_->mode != Mode::kRead) {
    RaiseIoError(104);
    return true;
  }
  if (!impl_->Fill()) return true;
  return impl_->buffer[impl_->pos] == kEndOfFileMark;
}

void TextFile::WriteLine(std::string_view line) {
  if (IoErrorPending()) return;
  if (impl_->mode != Mode::kWrite) {
    RaiseIoError(105);
    return;
  }
  if (const uint16_t code = FileFaults::Hit('w')) {
    RaiseIoError(code);
    return;
  }
  Impl& f = *impl_;
  auto put = [&f](std::string_view bytes) {
    while (!bytes.empty()) {
      if (f.len == f.buffer.size() && !f.FlushBuffer()) return false;
      const std::size_t n = std::min(bytes.size(), f.buffer.size() - f.len);
      std::memcpy(f.buffer.data() + f.len, bytes.data(), n);
      f.len += n;
      bytes.remove_prefix(n);
    }
    return true;
  };
  if (put(line)) put("\r\n");
}

void TextFile::Close() {
  if (IoErrorPending()) return;
  Impl& f = *impl_;
  if (f.mode == Mode::kClosed) {
    RaiseIoError(103);
    return;
  }
  if (f.mode == Mode::kWrite) f.FlushBuffer();
  if (!RawFile::Close(f.file) && f.mode == Mode::kWrite) RaiseIoError(101);
  f.file = RawFile::kNoHandle;
  f.mode = Mode::kClosed;
  f.pos = f.len = 0;
}

}  // namespace platform
