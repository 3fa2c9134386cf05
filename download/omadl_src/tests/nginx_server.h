// nginx from the host serving a folder on a loopback port for the life of one
// object, one process without workers (the handset root is its owner's
// alone), with an access log of method, path, status and Range per request.
#pragma once
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace omadl_test {

// A loopback port nobody listens on now.
inline int freePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

inline bool accepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

class NginxServer {
 public:
  NginxServer(const std::string& work, const std::string& docroot) : work_(work) {
    port_ = freePort();
    std::system(("mkdir -p '" + work + "/nginx/tmp'").c_str());
    std::string conf = work + "/nginx/nginx.conf";
    {
      std::ofstream out(conf);
      out << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << work << "/nginx/nginx.pid;\n"
          << "error_log " << work << "/nginx/error.log;\nevents { worker_connections 64; }\n"
          << "http {\n  default_type application/octet-stream;\n"
          << "  client_body_temp_path " << work << "/nginx/tmp;\n"
          << "  log_format plain '$request_method $uri $status \"$http_range\"';\n"
          << "  access_log " << log() << " plain;\n"
          << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << docroot << ";\n  }\n}\n";
    }
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      execl(NGINX, NGINX, "-p", (work + "/nginx").c_str(), "-e", (work + "/nginx/error.log").c_str(), "-c",
            conf.c_str(), nullptr);
      _exit(127);
    }
    // A loaded machine may take seconds to start it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!accepts(port_)) {
      if (std::chrono::steady_clock::now() > deadline) {
        port_ = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~NginxServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  int port() const { return port_; }  // 0 when nginx did not start
  std::string log() const { return work_ + "/nginx/access.log"; }

 private:
  std::string work_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace omadl_test
