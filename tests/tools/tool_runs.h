#ifndef ZUK_TESTS_TOOLS_TOOL_RUNS_H
#define ZUK_TESTS_TOOLS_TOOL_RUNS_H

// Our programs under tools/ run as child processes into temporary directories: one run with its
// exit status and standard error, and the shared check of their refusals.

#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zuk::test {

struct ToolRun {
  int status;
  std::string errors;
};

// Runs the program with the arguments (a shell word list) and collects its standard error.
inline ToolRun runTool(const std::string& program, const TemporaryDirectory& directory, const std::string& arguments) {
  const std::string errorFile = directory.file("stderr.txt");
  const std::string command = "'" + program + "' " + arguments + " 2>'" + errorFile + "'";
  const int raw = std::system(command.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return {status, readFile(errorFile)};
}

// One refused command line: HOME stands for the test's home directory, which holds a file
// "file" standing in the way of anything written under HOME/file.
struct ToolRefusal {
  const char* arguments;
  int status;
  const char* message;  // found in the standard error
  bool usage;           // whether the usage line follows
};

inline std::string replaceHome(std::string text, const std::string& home) {
  for (std::size_t at; (at = text.find("HOME")) != std::string::npos;) text.replace(at, 4, home);
  return text;
}

// Each refusal ends with its status and message, the usage line only where it belongs, no data
// directory, and the file in the way untouched.
inline void expectRefusals(const std::string& program, const std::string& usage,
                           const std::vector<ToolRefusal>& refusals) {
  for (const ToolRefusal& refusal : refusals) {
    SCOPED_TRACE(refusal.arguments);
    TemporaryDirectory directory;
    const std::string home = directory.file("home");
    std::filesystem::create_directories(home);
    writeFile(home + "/file", "in the way");

    const ToolRun run = runTool(program, directory, replaceHome(refusal.arguments, home));
    EXPECT_EQ(run.status, refusal.status);
    EXPECT_NE(run.errors.find(replaceHome(refusal.message, home)), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(usage) != std::string::npos, refusal.usage) << run.errors;
    EXPECT_FALSE(fileExists(home + "/data"));
    EXPECT_EQ(readFile(home + "/file"), "in the way");
  }
}

}  // namespace zuk::test

#endif
