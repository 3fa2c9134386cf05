// A thread that follows one file of a folder through inotify.
#include "file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace hswatch {

FileWatch::FileWatch(const std::string& folder, const std::string& name, std::function<void()> changed)
    : name_(name), changed_(std::move(changed)) {
  notify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  // The folder is watched rather than the file, so a file replaced by a rename (IN_MOVED_TO) is
  // caught as well as one written in place (IN_CLOSE_WRITE).
  if (notify_ >= 0) inotify_add_watch(notify_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
  thread_ = std::thread([this] { run(); });
}

FileWatch::~FileWatch() {
  if (wake_[1] >= 0) {
    char c = 0;
    (void)!write(wake_[1], &c, 1);
  }
  // The byte written above wakes run's poll, and joining before the descriptors are closed keeps
  // the thread from reading closed ones.
  thread_.join();
  for (int fd : {notify_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
}

void FileWatch::run() {
  if (notify_ < 0 || wake_[0] < 0) return;
  for (;;) {
    struct pollfd p[2] = {{notify_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    alignas(struct inotify_event) char buf[4096];
    bool hit = false;
    ssize_t n;
    // The inotify descriptor is nonblocking, so this loop drains every queued event and stops once
    // read finds nothing left.
    while ((n = read(notify_, buf, sizeof buf)) > 0) {
      for (char* at = buf; at < buf + n;) {
        auto* e = reinterpret_cast<struct inotify_event*>(at);
        if (e->len && name_ == e->name) hit = true;
        at += sizeof(struct inotify_event) + e->len;
      }
    }
    // The callback runs once per wakeup on this thread, however many events named the file.
    if (hit) changed_();
  }
}

}  // namespace hswatch
