// Files read as bytes (records of one byte), with the pending-error model of text
// files (byte_file.cpp over raw_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What other processes may do with a file while this one reads it, where the system
// has sharing modes. POSIX has none: there every open is the same.
enum class Sharing {
  kOthersRead,       // others may read it, not write it
  kOthersReadWrite,  // others may read and write it
};

// A file read as bytes, unbuffered. Every operation but Assign does nothing while an
// I/O error is pending; failures leave their code pending. The empty name stands for
// the program's standard input.
class ByteFile {
 public:
  ByteFile() = default;
  ~ByteFile();  // closes without reporting
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  void Assign(std::string_view name);  // binds the name; never fails
  // Opens for reading, closing what was open (a directory gives 5).
  void Reset(Sharing sharing = Sharing::kOthersReadWrite);
  // Reads up to `size` bytes into `data`, as many as the system gives at once (a
  // terminal gives a line): the count, 0 at the end of the file, and 0 with 100
  // pending on a read error, with 104 when not open.
  std::size_t Read(char* data, std::size_t size);
  void Close();  // 103 when not open
  bool IsOpen() const { return file_ != kClosed; }
  const std::string& name() const { return name_; }

 private:
  static constexpr std::intptr_t kClosed = -1;  // RawFile::kNoHandle
  std::string name_;
  std::intptr_t file_ = kClosed;
};

}  // namespace platform
