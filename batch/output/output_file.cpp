#include "batch/output/output_file.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/output/fd_io.h"
#include "readers/message_text.h"

namespace {

constexpr size_t flush_size = size_t{1} << 20;
constexpr int most_links_followed = 40;

// The temporary files' names (the rows, the daily file, the report), kept
// where a signal handler can reach them.
constexpr int most_outputs = 4;
char unfinished_paths[most_outputs][PATH_MAX];

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The path with its folder made canonical, so that "../dev/null" or a
// linked folder shows where the name really lives.
std::string with_canonical_folder(const std::string& path) {
  char resolved[PATH_MAX];
  if (realpath(folder_of(path).c_str(), resolved) == nullptr) return path;
  std::string folder = resolved;
  if (folder != "/") folder += '/';
  return folder + base_of(path);
}

bool in_system_tree(const std::string& path) {
  for (const std::string& p : {path, with_canonical_folder(path)})
    if (starts_with(p, "/dev/") || starts_with(p, "/proc/")) return true;
  return false;
}

// The descriptor number a name of this process's open descriptors stands
// for (/dev/stdout, /dev/fd/N, /proc/self/fd/N, /proc/<pid>/fd/N), or -1.
int descriptor_named(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
  for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"), own}) {
    if (!starts_with(path, prefix.c_str())) continue;
    const std::string digits = path.substr(prefix.size());
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::atoi(digits.c_str());
  }
  return -1;
}

std::string failed(const output_sink& out) { return out.shown + ": " + std::strerror(errno); }

// Writes straight into whatever the name is.
bool open_straight_through(const std::string& path, const std::string& resolved, output_sink& out,
                           std::string& message) {
  int fd = -1;
  for (const std::string& name : {path, resolved}) {
    const int named = descriptor_named(name);
    if (named >= 0 && fcntl(named, F_GETFD) >= 0) {
      fd = fcntl(named, F_DUPFD_CLOEXEC, 3);
      break;
    }
  }
  if (fd < 0) fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    message = failed(out);
    return false;
  }
  out.fd = fd;
  out.owns_fd = true;
  return true;
}

// The longest name a file may have in that folder.
size_t longest_name(const std::string& folder) {
  const long n = pathconf(folder.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<size_t>(n) : 255;
}

// The owner and group of the file replaced, as far as this process may set
// them (an ordinary user keeps at most the group). Before the mode: a change
// of owner clears the set-id bits.
void keep_owner(int fd, const struct stat& existing) {
  if (fchown(fd, existing.st_uid, existing.st_gid) == 0) return;
  if (fchown(fd, static_cast<uid_t>(-1), existing.st_gid) == 0) return;
}

// Writes under a temporary name beside `target`, to replace it at the end.
bool open_replacement(const std::string& target, const struct stat* existing, output_sink& out,
                      std::string& message) {
  const std::string folder = folder_of(target);
  const std::string base = base_of(target);
  // "." + name + ".XXXXXX": the name is shortened so the whole fits.
  const size_t room = longest_name(folder) - 8;
  const std::string prefix = target.find('/') == std::string::npos ? "" : folder == "/" ? "/" : folder + "/";
  std::string temp = prefix + "." + base.substr(0, room) + ".XXXXXX";
  if (temp.size() >= PATH_MAX) {
    errno = ENAMETOOLONG;
    message = failed(out);
    return false;
  }
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    message = failed(out);
    return false;
  }
  if (existing != nullptr) {
    keep_owner(fd, *existing);
    fchmod(fd, existing->st_mode & 07777);
  } else {
    // mkstemp makes the file private; give it the mode a new file would get.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  out.fd = fd;
  out.owns_fd = true;
  out.target = target;
  out.temp_path = temp;
  out.folder = folder;
  for (int k = 0; k < most_outputs; ++k) {
    if (unfinished_paths[k][0] != '\0') continue;
    std::memcpy(unfinished_paths[k], temp.c_str(), temp.size() + 1);
    out.unfinished_slot = k;
    break;
  }
  return true;
}

void forget_unfinished(output_sink& out) {
  if (out.unfinished_slot >= 0) unfinished_paths[out.unfinished_slot][0] = '\0';
  out.unfinished_slot = -1;
}

// Writeback of a replaced file is started as it grows, a few megabytes at
// a time: the final sync then waits for the last of them alone, not for
// the whole file.
constexpr uint64_t writeback_step = uint64_t{4} << 20;

// The device may hold written data in a cache of its own until it is told
// to flush it, and then flushes everything at once: a few hundred
// megabytes made the final sync take a fifth of a second. Syncing every few
// megabytes on a thread that waits for nothing else spreads that out.
constexpr uint64_t sync_behind_step = uint64_t{16} << 20;

// The files synced behind their writing; one thread serves them all, for
// the life of the process.
struct sync_behind_state {
  std::mutex lock;
  std::condition_variable wake;  // a sync asked for
  std::condition_variable done;  // a sync finished
  int fds[most_outputs] = {-1, -1, -1, -1};
  bool asked[most_outputs] = {};
  int errors[most_outputs] = {};  // the first failed sync's errno, 0 while none failed
  int busy = -1;                  // the slot being synced
  bool started = false;
};

// Never destroyed: at exit the thread still waits on its condition, whose
// destructor would wait for it in turn.
sync_behind_state& sync_behind = *new sync_behind_state;

void sync_behind_loop() {
  sync_behind_state& s = sync_behind;
  std::unique_lock<std::mutex> hold(s.lock);
  for (;;) {
    int k = -1;
    s.wake.wait(hold, [&] {
      for (k = 0; k < most_outputs; ++k)
        if (s.asked[k]) return true;
      return false;
    });
    s.asked[k] = false;
    s.busy = k;
    const int fd = s.fds[k];
    hold.unlock();
    const int error = fdatasync(fd) == 0 ? 0 : errno;
    hold.lock();
    if (error != 0 && s.errors[k] == 0) s.errors[k] = error;
    s.busy = -1;
    s.done.notify_all();
  }
}

void ask_sync_behind(output_sink& out) {
  sync_behind_state& s = sync_behind;
  std::lock_guard<std::mutex> hold(s.lock);
  if (out.sync_slot < 0) {
    for (int k = 0; k < most_outputs; ++k)
      if (s.fds[k] < 0) {
        s.fds[k] = out.fd;
        s.errors[k] = 0;
        out.sync_slot = k;
        break;
      }
    if (out.sync_slot < 0) return;  // the final sync does it all
  }
  if (!s.started) {
    // Never joined: it waits for work until the process ends, however
    // it ends.
    std::thread(sync_behind_loop).detach();
    s.started = true;
  }
  s.asked[out.sync_slot] = true;
  s.wake.notify_one();
}

// The file leaves the thread, which is no longer syncing it when this
// returns: the errno of a sync that failed, or 0.
int stop_sync_behind(output_sink& out) {
  if (out.sync_slot < 0) return 0;
  sync_behind_state& s = sync_behind;
  std::unique_lock<std::mutex> hold(s.lock);
  const int k = out.sync_slot;
  s.asked[k] = false;
  s.done.wait(hold, [&] { return s.busy != k; });
  const int error = s.errors[k];
  s.fds[k] = -1;
  out.sync_slot = -1;
  return error;
}

bool write_through(output_sink& out, const char* data, size_t n, std::string& message) {
  if (!write_exact(out.fd, data, n)) {
    message = failed(out);
    return false;
  }
  out.written += n;
  if (!out.target.empty() && out.written - out.writeback_from >= writeback_step) {
    sync_file_range(out.fd, static_cast<off64_t>(out.writeback_from), static_cast<off64_t>(out.written - out.writeback_from),
                    SYNC_FILE_RANGE_WRITE);
    out.writeback_from = out.written;
  }
  if (!out.target.empty() && out.written - out.synced_at >= sync_behind_step) {
    ask_sync_behind(out);
    out.synced_at = out.written;
  }
  return true;
}

bool flush(output_sink& out, std::string& message) {
  if (out.buffer.empty()) return true;
  if (!write_through(out, out.buffer.data(), out.buffer.size(), message)) return false;
  out.buffer.clear();
  return true;
}

}  // namespace

bool open_output(const std::string& path, output_sink& out, std::string& message) {
  out = output_sink{};
  out.buffer.reserve(flush_size);
  if (path == "-") {
    out.fd = STDOUT_FILENO;
    out.shown = "standard output";
    return true;
  }
  out.shown = shown_name(path);
  if (base_of(path).empty()) {
    message = out.shown + ": names a directory, not a file";
    return false;
  }
  // Follow the name through its links to what it finally names.
  std::string current = path;
  for (int hops = 0;; ++hops) {
    if (in_system_tree(current)) return open_straight_through(path, current, out, message);
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        message = failed(out);
        return false;
      }
      return open_replacement(current, nullptr, out, message);
    }
    if (S_ISREG(st.st_mode)) return open_replacement(current, &st, out, message);
    if (S_ISDIR(st.st_mode)) {
      message = out.shown + ": is a directory";
      return false;
    }
    if (!S_ISLNK(st.st_mode)) return open_straight_through(path, current, out, message);
    if (hops == most_links_followed) {
      errno = ELOOP;
      message = failed(out);
      return false;
    }
    char link[PATH_MAX];
    const ssize_t n = readlink(current.c_str(), link, sizeof link - 1);
    if (n < 0) {
      message = failed(out);
      return false;
    }
    const std::string points_to(link, static_cast<size_t>(n));
    current = points_to[0] == '/' || current.find('/') == std::string::npos ? points_to
                                                                             : folder_of(current) + "/" + points_to;
  }
}

bool write_output(output_sink& out, const char* data, size_t n, std::string& message) {
  if (out.buffer.size() + n < flush_size) {
    out.buffer.append(data, n);
    return true;
  }
  if (!flush(out, message)) return false;
  if (n < flush_size) {
    out.buffer.append(data, n);
    return true;
  }
  // A long run of rows goes out as it is, without a copy.
  return write_through(out, data, n, message);
}

bool finish_output(output_sink& out, std::string& message) {
  if (!flush(out, message)) return false;
  if (!out.owns_fd) return true;
  // A sync behind the writing that failed may have taken the error the
  // final sync would report.
  if (const int error = stop_sync_behind(out); error != 0) {
    errno = error;
    message = failed(out);
    return false;
  }
  if (!out.target.empty() && fsync(out.fd) != 0) {
    message = failed(out);
    return false;
  }
  const int fd = out.fd;
  out.fd = -1;
  if (close(fd) != 0) {
    message = failed(out);
    return false;
  }
  if (out.target.empty()) return true;
  if (rename(out.temp_path.c_str(), out.target.c_str()) != 0) {
    message = failed(out);
    return false;
  }
  forget_unfinished(out);
  // The rename itself is made durable by syncing the folder.
  const int dir = open(out.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

void abandon_output(output_sink& out) {
  stop_sync_behind(out);
  if (out.owns_fd && out.fd >= 0) close(out.fd);
  out.fd = -1;
  if (out.target.empty()) return;
  unlink(out.temp_path.c_str());
  forget_unfinished(out);
}

void remove_unfinished_output() {
  for (char* path : unfinished_paths) {
    if (path[0] != '\0') unlink(path);
    path[0] = '\0';
  }
}
