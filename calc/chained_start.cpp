#include "calc/chained_start.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/command_line.h"
#include "runtime/managed_string.h"

namespace {

constexpr char chain_tag[] = "(unique-tag:=/@*$+-)chain";
constexpr int chain_tag_length = 25;
// The command line ends in 32 characters: a 20-character marker and the
// state file's 12-character name, which itself begins with "chain".
constexpr int chain_suffix_length = 32;
constexpr int state_name_length = 12;

}  // namespace

bool is_plain_state_file_name(const char* name, int length) {
  if (length < 5) return false;  // at least one character before ".tmp"
  for (int i = 0; i < length; ++i)
    if (name[i] == '/' || name[i] == '\\' || name[i] == '\0') return false;
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) return false;
  return std::memcmp(name + length - 4, ".tmp", 4) == 0;
}

void chained_start_check() {
  managed_string* cl = command_line;
  if (cl == nullptr || cl->length < chain_suffix_length) return;
  const char* text = reinterpret_cast<const char*>(cl->text);
  const int length = cl->length;
  if (std::memcmp(text + length - 4, ".tmp", 4) != 0) return;
  if (std::memcmp(text + length - chain_suffix_length, chain_tag, chain_tag_length) != 0) return;

  // The file name comes from the command line: take it only as a plain
  // name of a regular file in the working directory.
  const char* name_start = text + length - state_name_length;
  if (!is_plain_state_file_name(name_start, state_name_length)) return;
  char name[state_name_length + 1];
  std::memcpy(name, name_start, state_name_length);
  name[state_name_length] = '\0';
  struct stat info {};
  if (lstat(name, &info) != 0 || !S_ISREG(info.st_mode)) return;
  unlink(name);

  int remaining = length - chain_suffix_length;
  if (remaining > 0) --remaining;  // the blank before the tag
  cl->length = remaining;
}
