// The serving mode from the caller's side: commands in, answers out, in a scratch
// folder, with the files they leave.
#include "interpreter/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.h"

namespace sonvia_cmd {
namespace {

namespace ts = testing_support;

// One answer: what the command wrote, part by part (1 standard output, 2 standard
// error), then its exit status.
struct Answer {
  std::vector<std::pair<int, std::string>> parts;
  int status = -1;
  bool operator==(const Answer&) const = default;
};

void PrintTo(const Answer& answer, std::ostream* os) {
  for (const auto& [fd, bytes] : answer.parts) *os << fd << ":" << testing::PrintToString(bytes.substr(0, 80)) << " ";
  *os << "= " << answer.status;
}

// The answers in `text`, as the records say; a test failure where they are not records.
std::vector<Answer> ParseAnswers(std::string_view text) {
  std::vector<Answer> answers(1);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos || end < 3 || text[1] != ' ') {
      ADD_FAILURE() << "not a record: " << testing::PrintToString(std::string(text.substr(0, 40)));
      break;
    }
    const int number = std::atoi(std::string(text.substr(2, end - 2)).c_str());
    const char kind = text[0];
    text.remove_prefix(end + 1);
    if (kind == '=') {
      answers.back().status = number;
      answers.emplace_back();
      continue;
    }
    EXPECT_TRUE(kind == '1' || kind == '2') << kind;
    answers.back().parts.emplace_back(kind - '0', std::string(text.substr(0, static_cast<std::size_t>(number))));
    text.remove_prefix(static_cast<std::size_t>(number));
  }
  EXPECT_TRUE(answers.back().parts.empty()) << "output after the last answer";
  answers.pop_back();
  return answers;
}

// Serves `requests` (read from a file, as one stream) in the current directory; the
// answers written to a file. Returns Serve's result and the answers' bytes.
std::pair<int, std::string> ServeAll(const std::string& dir, const std::string& requests) {
  ts::WriteFile(dir + "/.requests", requests);
  const int in = open((dir + "/.requests").c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open((dir + "/.answers").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(in, 0);
  EXPECT_GE(out, 0);
  const int result = Serve(in, out);
  close(in);
  close(out);
  std::string answers = ts::ReadFile(dir + "/.answers").value_or("");
  unlink((dir + "/.requests").c_str());
  unlink((dir + "/.answers").c_str());
  return {result, answers};
}

std::string Nul(std::string_view command) { return std::string(command) + '\0'; }

// Each command is carried out in order and answered in order, with what it wrote on
// the stream it wrote it to; a command longer than one read is taken whole, and output
// longer than one part arrives whole and in its place.
TEST(Serve, AnswersEachCommandInOrderWithWhatItWrote) {
  ts::ScopedTempDir temp;
  ts::Populate(temp.path(), {{"a b/", ""}, {"x.mp3", "X"}});
  ts::ScopedCurrentDir here(temp.path());
  const std::string long_rem = "rem " + std::string(70000, 'r');
  const std::string long_echo = "echo " + std::string(70000, 'e');
  const auto [result, text] =
      ServeAll(temp.path(), Nul("move \"a b\" \"a_b\"") + Nul("ren missing.mp3 y.mp3") + Nul("echo hello") +
                                Nul(long_rem) + Nul(long_echo) + Nul("ren x.mp3 y.mp3") + Nul("frobnicate"));
  EXPECT_EQ(result, 0);
  const std::vector<Answer> expected = {
      {{}, 0},
      {{{2, "ren missing.mp3 y.mp3: The system cannot find the file specified.\r\n"}}, 1},
      {{{1, "hello\r\n"}}, 0},
      {{}, 0},
      {{{1, std::string(70000, 'e') + "\r\n"}}, 0},
      {{}, 0},
      {{{2, "Can't recognize 'frobnicate' as an internal or external command, or batch script.\r\n"}}, 9009},
  };
  EXPECT_EQ(ParseAnswers(text), expected);
  EXPECT_EQ(ts::Snapshot(temp.path()), (ts::Files{{"a_b/", ""}, {"y.mp3", "X"}}));
}

// A caller that is gone (its end of the answers closed) ends the serving with 1.
TEST(Serve, EndsWithOneWhenTheAnswersCannotBeSent) {
  ts::ScopedTempDir temp;
  ts::ScopedCurrentDir here(temp.path());
  ts::WriteFile(temp / ".requests", Nul("rem one") + Nul("rem two"));
  int answers[2];
  ASSERT_EQ(pipe(answers), 0);
  close(answers[0]);
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  const int in = open((temp / ".requests").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(Serve(in, answers[1]), 1);
  sigaction(SIGPIPE, &saved, nullptr);
  close(in);
  close(answers[1]);
}

}  // namespace
}  // namespace sonvia_cmd
