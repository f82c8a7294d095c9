#include "batch/row_pipeline.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "batch/fd_io.h"

namespace {

// What a worker sends back before the rows of a chunk.
struct chunk_result_head {
  uint64_t bytes;
  uint64_t rows;
  uint64_t flagged;
};

constexpr int chunks_in_flight = 2;  // per worker: one computed while one travels

// A worker: reads chunks (a length, then the bytes) until a length of 0 or
// the end of its socket, answers each with its rows.
[[noreturn]] void worker_main(int from_parent, int to_parent, const column_plan& plan, const row_options& options) {
  start_reading_runtime();
  std::vector<uint8_t> chunk;
  std::string out;
  for (;;) {
    uint64_t length = 0;
    if (!read_exact(from_parent, &length, sizeof length) || length == 0) _exit(0);
    chunk.resize(length);
    if (!read_exact(from_parent, chunk.data(), length)) _exit(2);
    out.clear();
    row_totals totals;
    append_chunk_rows(plan, options, chunk.data(), chunk.size(), out, totals);
    const chunk_result_head head{out.size(), totals.rows, totals.flagged};
    if (!write_exact(to_parent, &head, sizeof head) || !write_exact(to_parent, out.data(), out.size())) _exit(2);
  }
}

struct worker {
  pid_t pid = -1;
  int to_fd = -1;
  int from_fd = -1;
  std::deque<std::string> sends;  // framed chunks waiting for the socket
  size_t sent = 0;                // of sends.front()
  std::deque<uint64_t> chunk_ids; // chunks given and not yet answered
  std::string received;
};

struct finished_chunk {
  bool ready = false;
  std::string rows;
  uint64_t row_count = 0;
  uint64_t flagged = 0;
};

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Closes every descriptor from 3 on but the two a worker keeps.
void close_all_but(int a, int b) {
  const int lo = a < b ? a : b;
  const int hi = a < b ? b : a;
  for (int fd = 3; fd < lo; ++fd) close(fd);
  for (int fd = lo + 1; fd < hi; ++fd) close(fd);
  const long max = sysconf(_SC_OPEN_MAX);
  for (int fd = hi + 1; fd < (max > 0 && max < 65536 ? max : 65536); ++fd) close(fd);
}

bool start_workers(std::vector<worker>& workers, const row_job& job, std::string& message) {
  std::fflush(nullptr);
  const auto cannot_start = [&message] {
    message = std::string("cannot start a worker: ") + std::strerror(errno);
    return false;
  };
  for (worker& w : workers) {
    // Socket pairs rather than pipes: a send with MSG_NOSIGNAL to a worker
    // that has died fails with an error instead of ending this process,
    // while standard output keeps the usual SIGPIPE behaviour.
    int down[2], up[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, down) != 0) return cannot_start();
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, up) != 0) {
      cannot_start();
      close(down[0]);
      close(down[1]);
      return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
      cannot_start();
      close(down[0]); close(down[1]); close(up[0]); close(up[1]);
      return false;
    }
    if (pid == 0) {
      close_all_but(down[0], up[1]);
      worker_main(down[0], up[1], *job.plan, *job.options);
    }
    close(down[0]);
    close(up[1]);
    w.pid = pid;
    w.to_fd = down[1];
    w.from_fd = up[0];
    fcntl(w.to_fd, F_SETFL, fcntl(w.to_fd, F_GETFL) | O_NONBLOCK);
    fcntl(w.from_fd, F_SETFL, fcntl(w.from_fd, F_GETFL) | O_NONBLOCK);
  }
  return true;
}

// Ends the workers: a zero length asks them to stop; a failed run kills them.
bool stop_workers(std::vector<worker>& workers, bool kill_them) {
  bool clean = true;
  for (worker& w : workers) {
    if (w.pid < 0) continue;
    if (kill_them) {
      kill(w.pid, SIGKILL);
    } else if (w.to_fd >= 0) {
      fcntl(w.to_fd, F_SETFL, fcntl(w.to_fd, F_GETFL) & ~O_NONBLOCK);
      const uint64_t zero = 0;
      send(w.to_fd, &zero, sizeof zero, MSG_NOSIGNAL);
    }
    close_fd(w.to_fd);
    close_fd(w.from_fd);
  }
  for (worker& w : workers) {
    if (w.pid < 0) continue;
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!kill_them && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) clean = false;
    w.pid = -1;
  }
  return clean;
}

// Sends what the socket takes now. False when the worker is gone.
bool send_some(worker& w) {
  while (!w.sends.empty()) {
    const std::string& front = w.sends.front();
    const ssize_t n = send(w.to_fd, front.data() + w.sent, front.size() - w.sent, MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    w.sent += static_cast<size_t>(n);
    if (w.sent < front.size()) return true;
    w.sends.pop_front();
    w.sent = 0;
  }
  return true;
}

// Reads what the socket holds and files every complete answer under its
// chunk. False when the worker has ended or broken its answers.
bool receive_some(worker& w, std::vector<finished_chunk>& finished) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(w.from_fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
    if (n <= 0) return false;
    w.received.append(buffer, static_cast<size_t>(n));
  }
  for (;;) {
    if (w.received.size() < sizeof(chunk_result_head) || w.chunk_ids.empty()) break;
    chunk_result_head head;
    std::memcpy(&head, w.received.data(), sizeof head);
    if (w.received.size() < sizeof head + head.bytes) break;
    finished_chunk& f = finished[w.chunk_ids.front() % finished.size()];
    f.rows.assign(w.received, sizeof head, head.bytes);
    f.row_count = head.rows;
    f.flagged = head.flagged;
    f.ready = true;
    w.received.erase(0, sizeof head + head.bytes);
    w.chunk_ids.pop_front();
  }
  return true;
}

}  // namespace

void append_chunk_rows(const column_plan& plan, const row_options& options, const uint8_t* data, size_t length,
                       std::string& out, row_totals& totals) {
  size_t at = 0;
  while (at < length) {
    csv_boundary_scanner scanner;
    size_t consumed = 0;
    find_record_end(scanner, data + at, length - at, consumed);
    const csv_record_bytes record = record_without_line_end(data + at, consumed);
    at += consumed;
    if (is_blank_record(record)) continue;
    ++totals.rows;
    if (append_reading_row(plan, options, record, out)) ++totals.flagged;
  }
}

bool run_rows_here(const row_job& job, row_totals& totals, std::string& message) {
  start_reading_runtime();
  std::string out;
  csv_chunk chunk;
  while (next_rows(*job.inputs, rows_chunk_bytes, chunk, message)) {
    out.clear();
    append_chunk_rows(*job.plan, *job.options, chunk.data, chunk.length, out, totals);
    if (!write_output(*job.sink, out.data(), out.size(), message)) return false;
    update_progress(*job.progress, input_bytes_done(*job.inputs), totals.rows);
  }
  return message.empty();
}

bool run_rows_in_workers(const row_job& job, int worker_count, row_totals& totals, std::string& message) {
  std::vector<worker> workers(static_cast<size_t>(worker_count));
  if (!start_workers(workers, job, message)) {
    stop_workers(workers, true);
    return false;
  }
  std::vector<finished_chunk> finished(workers.size() * chunks_in_flight);
  uint64_t next_id = 0;       // the next chunk to hand out
  uint64_t next_written = 0;  // the next chunk to write
  bool input_done = false;
  bool failed = false;
  csv_chunk chunk;
  std::vector<pollfd> polls;
  std::vector<worker*> polled;

  while (!failed && (!input_done || next_written < next_id)) {
    // Hand out chunks in turn while the next worker has room.
    while (!input_done) {
      worker& w = workers[next_id % workers.size()];
      if (w.chunk_ids.size() >= chunks_in_flight || next_id - next_written >= finished.size()) break;
      if (!next_rows(*job.inputs, rows_chunk_bytes, chunk, message)) {
        input_done = true;
        failed = !message.empty();
        break;
      }
      std::string framed(sizeof(uint64_t) + chunk.length, '\0');
      const uint64_t length = chunk.length;
      std::memcpy(framed.data(), &length, sizeof length);
      std::memcpy(framed.data() + sizeof length, chunk.data, chunk.length);
      w.sends.push_back(std::move(framed));
      w.chunk_ids.push_back(next_id++);
    }
    if (failed) break;

    // Write the chunks that are back, in order.
    for (;;) {
      finished_chunk& f = finished[next_written % finished.size()];
      if (next_written >= next_id || !f.ready) break;
      if (!write_output(*job.sink, f.rows.data(), f.rows.size(), message)) {
        failed = true;
        break;
      }
      totals.rows += f.row_count;
      totals.flagged += f.flagged;
      f = finished_chunk{};
      ++next_written;
    }
    if (failed || (input_done && next_written == next_id)) break;
    update_progress(*job.progress, input_bytes_done(*job.inputs), totals.rows);

    polls.clear();
    polled.clear();
    // Each worker's two sockets are polled apiece: chunks still to send,
    // answers still to come.
    for (worker& w : workers) {
      if (!w.sends.empty()) {
        polls.push_back({w.to_fd, POLLOUT, 0});
        polled.push_back(&w);
      }
      if (!w.chunk_ids.empty()) {
        polls.push_back({w.from_fd, POLLIN, 0});
        polled.push_back(&w);
      }
    }
    if (polls.empty()) continue;
    if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) {
      message = std::string("poll: ") + std::strerror(errno);
      failed = true;
      break;
    }
    for (size_t i = 0; i < polls.size() && !failed; ++i) {
      if (polls[i].revents == 0) continue;
      worker& w = *polled[i];
      const bool ok = polls[i].fd == w.to_fd ? send_some(w) : receive_some(w, finished);
      if (!ok) {
        message = "a worker process ended unexpectedly";
        failed = true;
      }
    }
  }

  if (!stop_workers(workers, failed) && !failed) {
    message = "a worker process ended unexpectedly";
    failed = true;
  }
  return !failed;
}
