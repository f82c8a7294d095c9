// A start by a chaining program leaves a state file named at the end of the
// command line; the name comes from outside, so only a plain file name of a
// regular file in the working directory is ever removed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "calc/chained_start.h"
#include "runtime/command_line.h"
#include "runtime/managed_string.h"

namespace {

// Stands directly before the file name in the command lines below.
constexpr char marker[] = "(unique-tag:=/@*$+-)";

// Gives each test a new folder as the working directory, because the state file names are relative
// to it. The working directory belongs to the whole process, so these tests cannot share one with
// parallel threads.
struct chained_start : testing::Test {
  std::string dir;
  void SetUp() override {
    string_storage_init();
    // A writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/chained-XXXXXX";
    dir = mkdtemp(pattern);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    std::error_code ignored;  // a folder left in /tmp fails no test
    std::filesystem::remove_all(dir, ignored);
  }

  void set_command_line(const std::string& text) {
    command_line = string_new_temp(static_cast<uint32_t>(text.size()), false);
    std::memcpy(command_line->text, text.data(), text.size());
  }
  std::string command_line_text() const {
    return std::string(reinterpret_cast<const char*>(command_line->text), command_line->length);
  }
  static void touch(const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); }
  static bool exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so this asks about the link itself and not about its target.
    return lstat(path.c_str(), &info) == 0;
  }
};

}  // namespace

// The blank before the tag goes too: "a b " plus tag and name becomes "a b". With nothing before
// the tag, the command line becomes empty.
TEST_F(chained_start, removes_the_state_file_and_the_tag) {
  touch("chain001.tmp");
  set_command_line(std::string("a b ") + marker + "chain001.tmp");
  chained_start_check();
  EXPECT_FALSE(exists("chain001.tmp"));
  EXPECT_EQ(command_line_text(), "a b");

  touch("chain002.tmp");
  set_command_line(std::string(marker) + "chain002.tmp");
  chained_start_check();
  EXPECT_FALSE(exists("chain002.tmp"));
  EXPECT_EQ(command_line_text(), "");
}

TEST_F(chained_start, an_ordinary_command_line_touches_nothing) {
  touch("chain003.tmp");
  // Three near misses: the right name without the tag, the tag with another extension, and a tag
  // lacking its first character. Each must leave the text exactly as it was.
  for (const std::string& text : {std::string("chain003.tmp"), std::string("x ") + marker + "chain003.txt",
                                  std::string(marker).substr(1) + "xchain003.tmp"}) {
    set_command_line(text);
    chained_start_check();
    EXPECT_EQ(command_line_text(), text);
  }
  EXPECT_TRUE(exists("chain003.tmp"));
}

TEST_F(chained_start, refuses_names_that_reach_outside_or_are_not_regular_files) {
  // A link to a file elsewhere, and a folder, keep existing.
  touch(dir + "/../chained-victim.tmp");
  ASSERT_EQ(symlink((dir + "/../chained-victim.tmp").c_str(), "chain004.tmp"), 0);
  ASSERT_EQ(mkdir("chain005.tmp", 0700), 0);
  for (const char* name : {"chain004.tmp", "chain005.tmp"}) {
    const std::string text = std::string(marker) + name;
    set_command_line(text);
    chained_start_check();
    EXPECT_EQ(command_line_text(), text);
    EXPECT_TRUE(exists(name));
  }
  EXPECT_TRUE(exists(dir + "/../chained-victim.tmp"));
  // The victim lies beside the test folder, not in it, so TearDown would leave it behind.
  std::remove((dir + "/../chained-victim.tmp").c_str());

  // "chai/../.tmp" has 12 characters and the right ending, just like "chain001.tmp", so checking
  // length and extension alone would let it pass. ".tmp" has nothing before the extension.
  const struct {
    const char* name;
    bool plain;
  } names[] = {{"chain001.tmp", true}, {"chai/../.tmp", false}, {"..", false}, {"../x.tmp", false},
               {"a\\b.tmp", false},    {".tmp", false},         {"chain001.txt", false}};
  for (const auto& n : names)
    EXPECT_EQ(is_plain_state_file_name(n.name, static_cast<int>(std::strlen(n.name))), n.plain) << n.name;
}
