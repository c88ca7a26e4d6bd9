// Runs one solve in a forked child so that a hang or a crash costs one row,
// not the run: the parent waits on a pipe for at most the limit plus a grace
// period and then kills the child. Result is plain data with the fields
// crashed, timedOut, seconds and statusText.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <type_traits>

namespace benchchild {

constexpr double kGraceSeconds = 10.0;

inline bool readAll(int fd, char *buf, size_t size, std::chrono::steady_clock::time_point deadline) {
  size_t got = 0;
  while (got < size) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    const int ready = poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t r = read(fd, buf + got, size - got);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

template <class Result>
void setFailure(Result &r, const char *text) {
  std::snprintf(r.statusText, sizeof r.statusText, "%s", text);
}

// Runs solve in a child process and returns its result, or a timed-out or
// crashed result when it does not finish within limit (plus the grace period).
// The child's standard output goes to stderr when showLog is set, else nowhere.
template <class Result>
Result runIsolated(const std::function<Result()> &solve, double limit, bool showLog) {
  static_assert(std::is_trivially_copyable<Result>::value, "the result crosses a pipe");
  int fds[2];
  Result failed;
  if (pipe(fds) != 0) {
    failed.crashed = true;
    setFailure(failed, "no pipe");
    return failed;
  }
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int sink = showLog ? STDERR_FILENO : open("/dev/null", O_WRONLY);
    if (sink >= 0) dup2(sink, STDOUT_FILENO);
    const Result r = solve();
    const char *p = reinterpret_cast<const char *>(&r);
    size_t done = 0;
    while (done < sizeof r) {
      const ssize_t w = write(fds[1], p + done, sizeof r - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    _exit(0);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    failed.crashed = true;
    setFailure(failed, "no fork");
    return failed;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(limit + kGraceSeconds));
  Result r;
  const bool complete = readAll(fds[0], reinterpret_cast<char *>(&r), sizeof r, deadline);
  close(fds[0]);
  if (!complete) kill(pid, SIGKILL);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (complete) return r;
  failed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFSIGNALED(wstatus) && WTERMSIG(wstatus) != SIGKILL) {
    failed.crashed = true;
    setFailure(failed, "crashed");
  } else if (failed.seconds >= limit) {
    failed.timedOut = true;
    setFailure(failed, "killed at limit");
  } else {
    failed.crashed = true;
    setFailure(failed, "no result");
  }
  return failed;
}

}  // namespace benchchild
