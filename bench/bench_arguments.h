#ifndef ZUK_BENCH_BENCH_ARGUMENTS_H
#define ZUK_BENCH_BENCH_ARGUMENTS_H

// The command line of a benchmark program. Without arguments every program runs its fixed suite
// (`make bench` runs them so); an argument a program does not take, or a number outside its
// range, ends the program before anything runs, with the reason and the usage line on standard
// error and status 2, so that a mistyped run never passes for a run of the suite. Arguments are
// read in order: a program takes its flags and numbers one by one, and what is left is refused.

#include "core/shown_words.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace zuk::bench {

inline constexpr int BAD_ARGUMENTS_STATUS = 2;

class Arguments {
 public:
  // `usage` is the whole usage line: "usage: perft_bruteforce [DEPTH]   (DEPTH 1..6, 4 without)".
  Arguments(int argc, char** argv, std::string usage) : argc_(argc), argv_(argv), usage_(std::move(usage)) {}

  // No argument at all: the fixed suite.
  bool none() const { return argc_ <= 1; }
  bool done() const { return next_ >= argc_; }
  std::string_view next() const { return done() ? std::string_view() : std::string_view(argv_[next_]); }

  // Takes the next argument when it is `word`.
  bool take(std::string_view word) {
    if (done() || next() != word) return false;
    ++next_;
    return true;
  }

  // Takes the next argument as a whole decimal number within low..high ("5", "-5"; not "5x",
  // "+5" or ""), and refuses it, or its absence, naming `what`.
  long long takeNumber(const char* what, long long low, long long high) {
    if (done()) refuse(std::string(what) + " is missing");
    const std::string_view text = next();
    if (!nextIsNumber()) refuse(std::string(what) + " '" + misc::shownWords(text) + "' is not a whole number");
    long long value = 0;
    const auto error = std::from_chars(text.data(), text.data() + text.size(), value).ec;
    if (error == std::errc::result_out_of_range || value < low || value > high)
      refuse(std::string(what) + " " + misc::shownWords(text) + " is outside " + std::to_string(low) + ".." +
             std::to_string(high));
    ++next_;
    return value;
  }

  // Whether the next argument starts like a flag ("--nodes", "-h", "-5").
  bool nextIsFlag() const { return !done() && next().size() > 1 && next()[0] == '-'; }
  // Whether the next argument is a whole decimal number ("5", "-5"), in range or not.
  bool nextIsNumber() const {
    const std::string_view text = next();
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && end == text.data() + text.size() && error != std::errc::invalid_argument;
  }

  // Takes the next argument as it is.
  std::string takeWord() { return std::string(argv_[next_++]); }

  // Ends the program: the reason, then the usage line, on standard error; status 2.
  [[noreturn]] void refuse(const std::string& reason) const {
    std::fprintf(stderr, "%s: %s\n%s\n", programName().c_str(), reason.c_str(), usage_.c_str());
    std::exit(BAD_ARGUMENTS_STATUS);
  }

  // Refuses the next argument as one the program does not take.
  [[noreturn]] void refuseNext() const { refuse("unexpected argument '" + misc::shownWords(next()) + "'"); }

  // Refuses whatever is left.
  void finish() const {
    if (!done()) refuseNext();
  }

 private:
  // The program's name as its usage line gives it: "usage: NAME ...".
  std::string programName() const {
    const std::string_view prefix = "usage: ";
    std::string_view rest = usage_;
    if (rest.substr(0, prefix.size()) == prefix) rest.remove_prefix(prefix.size());
    return std::string(rest.substr(0, rest.find(' ')));
  }

  int argc_;
  char** argv_;
  std::string usage_;
  int next_ = 1;
};

// For a program that takes no argument: its fixed suite, or a refusal.
inline void takeNoArguments(int argc, char** argv, const char* name) {
  Arguments(argc, argv, std::string("usage: ") + name + "   (no arguments: runs its fixed suite)").finish();
}

}  // namespace zuk::bench

#endif
