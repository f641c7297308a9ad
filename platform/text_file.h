// Text files read or written line by line, with the line rules and the pending-error
// model kept the same on every platform (text_file.cpp over raw_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

namespace RawFile {
enum class OpenMode;
}  // namespace RawFile

// Byte that ends a text file where the end test is made.
inline constexpr char kEndOfFileMark = 26;

// A text file read or written line by line, buffered. Every operation but Assign does
// nothing while an I/O error is pending; failures leave their code pending. The empty
// name stands for the program's standard input when reading (and fails with 2 when
// writing).
// Reading: a line ends at CR, LF or CR LF; ReadLine keeps the first `limit` bytes and
// skips the rest of the line; at the end of the file it gives the empty text.
// Writing: WriteLine adds CR LF. Write errors may surface at a later WriteLine or at
// Close, so callers read the error after Close too.
// Held files: open so that no other holder gets them until they are closed, and no
// other process can write them or put another file in their place; others may still
// read and delete them. On POSIX an exclusive advisory lock on the open file (which
// only holders ask for); on Windows a handle that lets others read and delete.
class TextFile {
 public:
  TextFile();
  ~TextFile();  // closes without reporting
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void Assign(std::string_view name);     // binds the name; never fails
  void Reset();                           // opens for reading (a directory gives 5)
  // Opens for reading only a regular file of that name, never through a symbolic link
  // or reparse point, never a device or pipe: anything else gives 5.
  void ResetRegularFile();
  void Rewrite();                         // creates or empties for writing
  // Creates a new file for writing. When any entry of that name exists (a link, even
  // one that leads nowhere, included) it fails and touches nothing.
  void RewriteNew();
  // ResetRegularFile, held. 32 when another process holds the file (or put another in
  // its place between the open and the hold).
  void ResetHeld();
  // Creates a new file under the bound name, held from the start, for writing and,
  // after Reread, reading: it is made under a name of its own beside that name and then
  // renamed to it, so the name never leads to a file another process could take. With
  // `replaced`, an open held file of the bound name, it takes that file's place (and
  // `replaced` is closed): nothing is deleted or emptied through the name, so a link of
  // that name is replaced, never followed. Without one the name must be free: 80 when
  // anything has it. 32 when another process holds `replaced`.
  void RewriteHeld(TextFile* replaced = nullptr);
  // The written lines reach the file; it stays open for writing.
  void Flush();
  // Ends the writing of an open file (its lines reach it) and reads it from its first
  // byte, through the same open file.
  void Reread();
  // Removes a held file, never another that has its name now, and closes it.
  void EraseHeld();
  // While on, and the held file open: a signal that ends the process (POSIX: HUP, INT,
  // QUIT, TERM, PIPE, ALRM, USR1, USR2, VTALRM, PROF, XCPU; Windows: the console's
  // Ctrl+C, Ctrl+Break, close, log-off and shut-down events) first removes the file,
  // then takes the course the action installed before would have given it (on POSIX,
  // a signal the process ignores stays ignored). For one file at a time.
  void EraseOnInterrupt(bool on);
  std::string ReadLine(std::size_t limit = 255);
  // The same into `line`, reusing its storage, so that a scan of a large file
  // allocates nothing per line.
  void ReadLine(std::string& line, std::size_t limit = 255);
  // The same without a copy where it can: the view lies in the file's own buffer and
  // holds until the next operation on this file.
  std::string_view ReadLineView(std::size_t limit = 255);
  // True when no byte is left or the next byte is 26.
  bool AtEnd();
  // True when no byte is left; byte 26 is an ordinary byte here.
  bool AtEndOfBytes();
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
  void OpenAs(RawFile::OpenMode how);
  std::string name_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
