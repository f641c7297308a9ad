// File system: line-oriented text files, directory search, the current directory and
// absolute paths. Names are bytes, handed to the system unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Attribute bits of a directory entry, as DOS numbers them.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolumeId = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;
inline constexpr uint8_t kAttrAnyFile = 0x3F;

// Byte that ends a text file where the end test is made.
inline constexpr char kEndOfFileMark = 26;

// A text file read or written line by line, buffered. Every operation but Assign does
// nothing while an I/O error is pending; failures leave their code pending.
// Reading: a line ends at CR, LF or CR LF; ReadLine keeps the first `limit` bytes and
// skips the rest of the line; at the end of the file it gives the empty text.
// Writing: WriteLine adds CR LF. Write errors may surface at a later WriteLine or at
// Close, so callers read the error after Close too.
class TextFile {
 public:
  TextFile();
  ~TextFile();  // closes without reporting
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void Assign(std::string_view name);     // binds the name; never fails
  void Reset();                           // opens for reading (a directory gives 5)
  void Rewrite();                         // creates or empties for writing
  std::string ReadLine(std::size_t limit = 255);
  // The same into `line`, reusing its storage, so that a scan of a large file
  // allocates nothing per line.
  void ReadLine(std::string& line, std::size_t limit = 255);
  // The same without a copy where it can: the view lies in the file's own buffer and
  // holds until the next operation on this file.
  std::string_view ReadLineView(std::size_t limit = 255);
  // True when no byte is left or the next byte is 26.
  bool AtEnd();
  void WriteLine(std::string_view line);
  // WriteLine for a line built in place, sparing the copy: PrepareLine gives room for
  // `max` bytes (in the file's buffer where they fit), and CommitLine then writes the
  // first `length` of them as WriteLine would. Only CommitLine counts as an operation;
  // a prepared line that is never committed writes nothing. Nothing else may be done
  // with the file in between.
  char* PrepareLine(std::size_t max);
  void CommitLine(std::size_t length);
  void Close();                           // 103 when not open
  bool IsOpen() const;
  const std::string& name() const { return name_; }

 private:
  struct Impl;
  std::string name_;
  std::unique_ptr<Impl> impl_;
};

// One entry of a directory search.
struct DirEntry {
  std::string name;   // the entry's own name, without directory
  uint8_t attr = 0;
};

// A directory search in the DOS manner: a pattern (directory part plus a name that may
// hold * and ?; "*.*" matches every name) and an attribute mask. Plain files always
// match; hidden, system, volume-label and directory entries only when the mask admits
// them. First and Next set DosError: 0 with an entry, 18 when none is left, 2 or 3
// when the pattern names nothing.
class DirSearch {
 public:
  DirSearch();
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;

  bool First(std::string_view pattern, uint8_t mask);
  bool Next();
  const DirEntry& entry() const { return entry_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  DirEntry entry_;
};

// The full path of the current directory.
std::string CurrentDirectory();
// Changes the current directory; a failure leaves an I/O error pending (3 for a
// missing or empty name). Does nothing while an error is pending.
void ChangeDirectory(std::string_view path);
// The absolute form of `path` (relative paths taken from the current directory,
// "." and ".." folded); the path need not exist.
std::string AbsolutePath(std::string_view path);
// Removes a file; a failure leaves an I/O error pending.
void EraseFile(std::string_view name);

// Test hook: the `nth` (1-based) file operation of `kind` from now on fails with
// `code`; with `sticky` every later one as well. kind: 'r' read, 'w' write, 'o' open.
void InjectFileFault(char kind, int nth, uint16_t code, bool sticky = false);
void ClearFileFaults();

}  // namespace platform
