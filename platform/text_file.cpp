// Text files on every platform: our own buffers over the backend's raw calls
// (raw_file.h), the line rules, and the pending-error model of errors.h.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_scan.h"
#include "platform/errors.h"
#include "platform/file_faults.h"
#include "platform/raw_file.h"
#include "platform/text_file.h"

namespace platform {

namespace {
// The playlist bench's time does not depend on the size from 32 KiB to 1 MiB, read or
// write (16 KiB writes are slower); 64 KiB keeps the system calls few and the two
// buffers of a scan well inside the processor's second-level cache.
constexpr std::size_t kBufferSize = 1 << 16;
enum class Mode { kClosed, kRead, kWrite };
}  // namespace

struct TextFile::Impl {
  RawFile::Handle file = RawFile::kNoHandle;
  Mode mode = Mode::kClosed;
  std::vector<char> buffer = std::vector<char>(kBufferSize);
  std::size_t pos = 0, len = 0;
  bool at_eof = false;
  // A line read across a refill, or a prepared line that did not fit the buffer.
  std::string scratch;
  bool prepared_in_buffer = false;
  bool guarded = false;  // erased on an interrupt (EraseOnInterrupt)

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
    if (n < 0) RaiseIoError(dos::kDiskRead);
    at_eof = true;
    return false;
  }

  // The index of the first CR or LF in buffer[from..len), len when there is none.
  std::size_t LineEndFrom(std::size_t from) const { return from + FindLineEnd(buffer.data() + from, len - from); }

  // ReadLineView for a line that does not lie whole in the buffer, with its end: read
  // across refills into `scratch`.
  __attribute__((noinline)) std::string_view ReadLineAcrossRefills(std::size_t limit) {
    std::string& line = scratch;
    line.clear();
    while (Fill()) {
      const std::size_t stop = LineEndFrom(pos);
      const std::size_t room = limit > line.size() ? limit - line.size() : 0;
      line.append(buffer.data() + pos, std::min(room, stop - pos));
      pos = stop;
      if (stop == len) continue;
      const char terminator = buffer[pos++];
      if (terminator == '\r' && Fill() && buffer[pos] == '\n') ++pos;
      break;
    }
    return line;
  }

  // The checks before a line is read or written: false, with the code raised, when it
  // must not be. Where nothing is amiss, one glance.
  bool LineMayBe(Mode wanted) {
    return (!IoErrorPending() && mode == wanted && !FileFaultsInstalled()) || Check(wanted);
  }
  bool LineMayBeRead() { return LineMayBe(Mode::kRead); }
  bool LineMayBeWritten() { return LineMayBe(Mode::kWrite); }
  __attribute__((noinline, cold)) bool Check(Mode wanted) {
    const bool reading = wanted == Mode::kRead;
    if (IoErrorPending()) return false;
    if (mode != wanted) {
      RaiseIoError(reading ? dos::kNotOpenForInput : dos::kNotOpenForOutput);
      return false;
    }
    if (const uint16_t code = FileFaultFor(reading ? FileOperation::kRead : FileOperation::kWrite)) {
      RaiseIoError(code);
      return false;
    }
    return true;
  }

  // Ends a line of `length` bytes that lies in the buffer from `len` on.
  void EndLineInBuffer(std::size_t length) {
    char* out = buffer.data() + len;
    out[length] = '\r';
    out[length + 1] = '\n';
    len += length + 2;
  }

  bool FlushBuffer() {
    const bool ok = RawFile::Write(file, buffer.data(), len);
    if (!ok) RaiseIoError(dos::kDiskWrite);
    len = 0;
    return ok;
  }

  // Opens as `how` says; failures leave their code pending.
  void Open(const std::string& name, RawFile::OpenMode how) {
    uint16_t code = 0;
    const RawFile::Handle opened = RawFile::OpenByName(name, how, code);
    if (opened == RawFile::kNoHandle) {
      RaiseIoError(code);
      return;
    }
    file = opened;
    mode = how == RawFile::OpenMode::kWrite || how == RawFile::OpenMode::kCreateNew ||
                   how == RawFile::OpenMode::kCreateNewHeld
               ? Mode::kWrite
               : Mode::kRead;
    pos = len = 0;
    at_eof = false;
  }

  // Forgets the open file, which has been closed or handed over; the interrupt guard
  // goes first, so that it never acts on a handle that is no longer this file's.
  void Forget() {
    if (guarded) RawFile::EndInterruptGuard();
    guarded = false;
    file = RawFile::kNoHandle;
    mode = Mode::kClosed;
    pos = len = 0;
  }

  // Closes the open file; false when the system reported an error.
  bool CloseFile() {
    const RawFile::Handle closing = file;
    Forget();
    return RawFile::Close(closing);
  }
};

TextFile::TextFile() : impl_(std::make_unique<Impl>()) {}

TextFile::~TextFile() {
  if (impl_->file != RawFile::kNoHandle) impl_->CloseFile();
}

void TextFile::Assign(std::string_view name) { name_ = std::string(name); }

bool TextFile::IsOpen() const { return impl_->mode != Mode::kClosed; }

void TextFile::OpenAs(RawFile::OpenMode how) {
  if (IoErrorPending()) return;
  if (IsOpen()) Close();
  impl_->Open(name_, how);
}

void TextFile::Reset() { OpenAs(RawFile::OpenMode::kRead); }
void TextFile::ResetRegularFile() { OpenAs(RawFile::OpenMode::kReadRegular); }
void TextFile::Rewrite() { OpenAs(RawFile::OpenMode::kWrite); }
void TextFile::RewriteNew() { OpenAs(RawFile::OpenMode::kCreateNew); }
void TextFile::ResetHeld() { OpenAs(RawFile::OpenMode::kReadRegularHeld); }

void TextFile::RewriteHeld(TextFile* replaced) {
  if (IoErrorPending()) return;
  if (IsOpen()) Close();
  const std::string temporary = RawFile::TemporaryNameBeside(name_);
  impl_->Open(temporary, RawFile::OpenMode::kCreateNewHeld);
  if (IoErrorPending()) return;
  const bool replacing = replaced != nullptr && replaced->IsOpen();
  const uint16_t code =
      RawFile::RenameHeld(impl_->file, temporary, name_, replacing ? replaced->impl_->file : RawFile::kNoHandle);
  if (replacing) replaced->impl_->Forget();  // closed by the rename
  if (code == 0) return;
  RawFile::EraseHeld(impl_->file, temporary);
  impl_->CloseFile();
  RaiseIoError(code);
}

void TextFile::Flush() {
  if (IoErrorPending()) return;
  if (impl_->mode == Mode::kWrite) impl_->FlushBuffer();
}

void TextFile::Reread() {
  if (IoErrorPending()) return;
  Impl& f = *impl_;
  if (f.mode == Mode::kClosed) {
    RaiseIoError(dos::kFileNotOpen);
    return;
  }
  if (f.mode == Mode::kWrite && !f.FlushBuffer()) return;
  if (!RawFile::Rewind(f.file)) {
    RaiseIoError(dos::kDiskRead);
    return;
  }
  f.mode = Mode::kRead;
  f.pos = f.len = 0;
  f.at_eof = false;
}

void TextFile::EraseHeld() {
  if (IoErrorPending()) return;
  Impl& f = *impl_;
  if (f.mode == Mode::kClosed) {
    RaiseIoError(dos::kFileNotOpen);
    return;
  }
  if (f.guarded) EraseOnInterrupt(false);
  const uint16_t code = RawFile::EraseHeld(f.file, name_);
  f.CloseFile();
  if (code != 0) RaiseIoError(code);
}

void TextFile::EraseOnInterrupt(bool on) {
  Impl& f = *impl_;
  if (on && IsOpen()) {
    RawFile::GuardAgainstInterrupt(f.file, name_);
    f.guarded = true;
  } else if (f.guarded) {
    RawFile::EndInterruptGuard();
    f.guarded = false;
  }
}

std::string TextFile::ReadLine(std::size_t limit) { return std::string(ReadLineView(limit)); }

void TextFile::ReadLine(std::string& line, std::size_t limit) { line.assign(ReadLineView(limit)); }

std::string_view TextFile::ReadLineView(std::size_t limit) {
  Impl& f = *impl_;
  if (!f.LineMayBeRead()) return {};
  const std::size_t stop = f.LineEndFrom(f.pos);
  // The common case: the line and its whole end lie in the buffer. A CR in the last
  // byte may be followed by an LF only the next refill shows, and that refill would
  // overwrite the line, so it takes the copying way.
  if (stop < f.len && (f.buffer[stop] == '\n' || stop + 1 < f.len)) {
    const char* begin = f.buffer.data() + f.pos;
    const std::size_t length = stop - f.pos;
    f.pos = stop + (f.buffer[stop] == '\r' && f.buffer[stop + 1] == '\n' ? 2 : 1);
    return std::string_view(begin, std::min(length, limit));
  }
  return f.ReadLineAcrossRefills(limit);
}

bool TextFile::AtEnd() { return AtEndOfBytes() || impl_->buffer[impl_->pos] == kEndOfFileMark; }

bool TextFile::AtEndOfBytes() {
  if (IoErrorPending()) return true;
  if (impl_->mode != Mode::kRead) {
    RaiseIoError(dos::kNotOpenForInput);
    return true;
  }
  return !impl_->Fill();
}

void TextFile::WriteLine(std::string_view line) {
  Impl& f = *impl_;
  if (!f.LineMayBeWritten()) return;
  // The common case, a line and its end that fit in the buffer as it stands, in one copy.
  if (f.buffer.size() - f.len >= line.size() + 2) {
    std::memcpy(f.buffer.data() + f.len, line.data(), line.size());
    f.EndLineInBuffer(line.size());
    return;
  }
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

char* TextFile::PrepareLine(std::size_t max) {
  Impl& f = *impl_;
  // Nothing is flushed here: until the line is committed, no error can arise.
  f.prepared_in_buffer = f.mode == Mode::kWrite && f.buffer.size() - f.len >= max + 2;
  if (f.prepared_in_buffer) return f.buffer.data() + f.len;
  f.scratch.resize(max);
  return f.scratch.data();
}

void TextFile::CommitLine(std::size_t length) {
  Impl& f = *impl_;
  if (!f.prepared_in_buffer) {
    WriteLine(std::string_view(f.scratch.data(), length));
    return;
  }
  f.prepared_in_buffer = false;
  if (f.LineMayBeWritten()) f.EndLineInBuffer(length);
}

void TextFile::Close() {
  if (IoErrorPending()) return;
  Impl& f = *impl_;
  if (f.mode == Mode::kClosed) {
    RaiseIoError(dos::kFileNotOpen);
    return;
  }
  if (f.mode == Mode::kWrite) f.FlushBuffer();
  const bool writing = f.mode == Mode::kWrite;
  if (!f.CloseFile() && writing) RaiseIoError(dos::kDiskWrite);
}

}  // namespace platform
