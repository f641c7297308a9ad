// The floor under the playlist scan: copies a text file line by line through
// platform::TextFile, reading and writing every line and converting nothing. Each line
// is read as the scan reads it, as a view of the file's buffer.
// Run by bench/playlist_bench.sh beside sonvia itself.
//   line_copy_bench FROM TO
#include <cstdio>

#include "platform/errors.h"
#include "platform/text_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: line_copy_bench FROM TO\n");
    return 2;
  }
  platform::TextFile from, to;
  from.Assign(argv[1]);
  from.Reset();
  to.Assign(argv[2]);
  to.Rewrite();
  while (!from.AtEnd()) to.WriteLine(from.ReadLineView(255));
  from.Close();
  to.Close();
  if (const uint16_t code = platform::TakeIoError()) {
    std::fprintf(stderr, "file error %u\n", code);
    return 1;
  }
  return 0;
}
