#include "batch/output_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/fd_io.h"

namespace {

constexpr size_t flush_size = size_t{1} << 20;

// The temporary file's name, kept where a signal handler can reach it.
char unfinished_path[PATH_MAX];

bool flush(output_sink& out, std::string& message) {
  if (out.buffer.empty()) return true;
  if (!write_exact(out.fd, out.buffer.data(), out.buffer.size())) {
    message = (out.path.empty() ? std::string("standard output") : out.path) + ": " + std::strerror(errno);
    return false;
  }
  out.buffer.clear();
  return true;
}

}  // namespace

bool open_output(const std::string& path, output_sink& out, std::string& message) {
  out = output_sink{};
  out.buffer.reserve(flush_size + (size_t{64} << 10));
  if (path.empty() || path == "-") {
    out.fd = STDOUT_FILENO;
    return true;
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) {
    message = path + ": names a directory, not a file";
    return false;
  }
  std::string temp = dir + "." + base + ".XXXXXX";
  if (temp.size() >= PATH_MAX) {
    message = path + ": " + std::strerror(ENAMETOOLONG);
    return false;
  }
  out.fd = mkostemp(temp.data(), O_CLOEXEC);
  if (out.fd < 0) {
    message = path + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private; give it the mode a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(out.fd, 0666 & ~mask);
  out.path = path;
  out.temp_path = temp;
  std::memcpy(unfinished_path, temp.c_str(), temp.size() + 1);
  return true;
}

bool write_output(output_sink& out, const char* data, size_t n, std::string& message) {
  out.buffer.append(data, n);
  return out.buffer.size() < flush_size || flush(out, message);
}

bool finish_output(output_sink& out, std::string& message) {
  if (!flush(out, message)) return false;
  if (out.path.empty()) return true;
  if (fsync(out.fd) != 0 || close(out.fd) != 0) {
    message = out.path + ": " + std::strerror(errno);
    out.fd = -1;
    return false;
  }
  out.fd = -1;
  if (rename(out.temp_path.c_str(), out.path.c_str()) != 0) {
    message = out.path + ": " + std::strerror(errno);
    return false;
  }
  unfinished_path[0] = '\0';
  return true;
}

void abandon_output(output_sink& out) {
  if (out.path.empty()) return;
  if (out.fd >= 0) close(out.fd);
  out.fd = -1;
  remove_unfinished_output();
}

void remove_unfinished_output() {
  if (unfinished_path[0] != '\0') unlink(unfinished_path);
  unfinished_path[0] = '\0';
}
