#include "tests/batch/split_run.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

namespace {

// Runs the program with the given descriptors as its standard input and
// output (-1: a file of the scratch folder); `feed`, when given, runs in
// this process while the program runs.
split_result run_with(const std::vector<std::string>& args, int in_fd, int out_fd, void (*feed)(int, const std::string&),
                      int feed_fd, const std::string& input) {
  split_result r;
  scratch_dir io;
  const std::string out_path = io.file("stdout");
  const std::string err_path = io.file("stderr");
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    const int out = out_fd >= 0 ? out_fd : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in_fd, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (feed_fd >= 0) close(feed_fd);
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(IRR_SPLIT_PATH));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(IRR_SPLIT_PATH, argv.data());
    _exit(127);
  }
  if (feed != nullptr) {
    close(in_fd);
    feed(feed_fd, input);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (out_fd < 0) r.out = slurp(out_path);
  r.err = slurp(err_path);
  return r;
}

void write_all_and_close(int fd, const std::string& text) {
  // The program may stop reading early; its refusal is not the test's end.
  signal(SIGPIPE, SIG_IGN);
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  close(fd);
}

}  // namespace

split_result run_split(const std::vector<std::string>& args, const std::string& input) {
  scratch_dir io;
  io.write("stdin", input);
  const int in = open(io.file("stdin").c_str(), O_RDONLY | O_CLOEXEC);
  split_result r = run_with(args, in, -1, nullptr, -1, input);
  close(in);
  return r;
}

split_result run_split_piped(const std::vector<std::string>& args, const std::string& input) {
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) return split_result{};
  return run_with(args, p[0], -1, write_all_and_close, p[1], input);
}

split_result run_split_into(const std::vector<std::string>& args, int out_fd) {
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  split_result r = run_with(args, in, out_fd, nullptr, -1, "");
  close(in);
  return r;
}

scratch_dir::scratch_dir() {
  char name[] = "/tmp/irr-split-test-XXXXXX";
  path = mkdtemp(name) ? name : "/tmp";
}

scratch_dir::~scratch_dir() {
  std::error_code ignored;
  if (path != "/tmp") std::filesystem::remove_all(path, ignored);
}

void scratch_dir::write(const std::string& name, const std::string& text) const {
  std::ofstream(file(name), std::ios::binary) << text;
}

std::string scratch_dir::read(const std::string& name) const { return slurp(file(name)); }

std::vector<std::string> scratch_dir::names() const {
  std::vector<std::string> found;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") found.push_back(n);
    }
    closedir(d);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::vector<std::string> cells_of(const std::string& line, char sep) {
  std::vector<std::string> cells(1);
  for (char c : line) {
    if (c == sep)
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}
