// Secure sockets: TLS over OpenSSL on a connected blocking socket. The chain
// is verified against the trusted roots of the handset root and the name
// against the expected peer; the verdict goes to the caller's certificate
// hook, which has the last word. Without a hook only a clean verdict passes.
#include "secure.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "handset.h"
#include "sslsock.h"
#include "windows.h"

namespace ws {

// OpenSSL writes to the descriptor with write(): a peer that went away would
// raise SIGPIPE. The calling thread holds it back for the call and drops the
// one it caused, so a broken connection is an error and never ends the process.
class NoSigPipe {
 public:
  NoSigPipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigpending(&pendingBefore_);
    pthread_sigmask(SIG_BLOCK, &pipe, &old_);
  }
  ~NoSigPipe() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&pendingBefore_, SIGPIPE)) {
      sigset_t pipe;
      sigemptyset(&pipe);
      sigaddset(&pipe, SIGPIPE);
      timespec zero{0, 0};
      sigtimedwait(&pipe, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoSigPipe(const NoSigPipe&) = delete;
  NoSigPipe& operator=(const NoSigPipe&) = delete;

 private:
  sigset_t old_, pendingBefore_;
};

struct Secure {
  bool deferred = false;
  SSLVALIDATECERTFUNC hook = nullptr;
  LPVOID hookArg = nullptr;
  std::string peer;
  SSL* ssl = nullptr;  // after a successful handshake
  ~Secure() {
    if (!ssl) return;
    NoSigPipe quiet;
    SSL_set_quiet_shutdown(ssl, 1);
    SSL_free(ssl);
  }
};

std::vector<std::string> certificateSubjects(const std::string& pem) {
  std::vector<std::string> subjects;
  if (pem.empty() || pem.size() > static_cast<size_t>(INT32_MAX)) return subjects;
  BIO* in = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!in) return subjects;
  while (X509* cert = PEM_read_bio_X509(in, nullptr, nullptr, nullptr)) {
    char* name = X509_NAME_oneline(X509_get_subject_name(cert), nullptr, 0);
    subjects.push_back(name ? name : "");
    OPENSSL_free(name);
    X509_free(cert);
  }
  ERR_clear_error();  // the end of the text reads as an error
  BIO_free(in);
  return subjects;
}

namespace {

std::shared_ptr<Secure> secureOf(Socket& socket) {
  std::lock_guard<std::mutex> g(socket.lock);
  return socket.secure;
}

// The handset's verdict on the server's certificate.
DWORD verdict(SSL* ssl, X509* cert, const std::string& peer) {
  DWORD flags = 0;
  if (SSL_get_verify_result(ssl) != X509_V_OK) flags |= SSL_CERT_FLAG_ISSUER_UNKNOWN;
  if (!peer.empty() && X509_check_host(cert, peer.c_str(), peer.size(), 0, nullptr) != 1 &&
      X509_check_ip_asc(cert, peer.c_str(), 0) != 1)
    flags |= SSL_CERT_FLAG_NAME_MISMATCH;
  return flags;
}

int handshake(Socket& socket, Secure& secure) {
  if (secure.ssl) return WSAEISCONN;
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return WSAENOBUFS;
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);  // the verdict goes to the hook
  if (const char* root = HsRoot()) {
    std::string trusted = std::string(root) + "/" + HS_TRUSTED_ROOTS_FILE;
    SSL_CTX_load_verify_locations(ctx, trusted.c_str(), nullptr);
  }
  SSL* ssl = SSL_new(ctx);
  SSL_CTX_free(ctx);
  if (!ssl) return WSAENOBUFS;
  SSL_set_fd(ssl, socket.fd);
  // A send retried after a would-block may come from another copy of the same bytes.
  SSL_set_mode(ssl, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  if (!secure.peer.empty()) SSL_set_tlsext_host_name(ssl, secure.peer.c_str());
  NoSigPipe quiet;
  if (SSL_connect(ssl) != 1) {
    ERR_clear_error();
    SSL_free(ssl);
    return WSAECONNABORTED;
  }
  X509* cert = SSL_get1_peer_certificate(ssl);
  bool accepted = false;
  if (cert) {
    DWORD flags = verdict(ssl, cert, secure.peer);
    if (secure.hook) {
      int length = i2d_X509(cert, nullptr);
      std::vector<BYTE> der(length > 0 ? static_cast<size_t>(length) : 0);
      BYTE* at = der.data();
      if (length > 0 && i2d_X509(cert, &at) == length) {
        BLOB blob{static_cast<ULONG>(length), der.data()};
        accepted = secure.hook(SSL_CERT_X509, secure.hookArg, 1, &blob, flags) == SSL_ERR_OKAY;
      }
    } else {
      accepted = flags == 0;
    }
    X509_free(cert);
  }
  if (!accepted) {
    SSL_free(ssl);
    return WSAECONNABORTED;
  }
  secure.ssl = ssl;
  return 0;
}

}  // namespace

int makeSecure(Socket& socket, int value) {
  if (value != SO_SEC_SSL || socket.type != SOCK_STREAM) return WSAEINVAL;
  std::lock_guard<std::mutex> g(socket.lock);
  if (socket.phase != Phase::Fresh) return WSAEISCONN;
  if (!socket.secure) socket.secure = std::make_shared<Secure>();
  return 0;
}

int afterConnect(Socket& socket) {
  std::shared_ptr<Secure> secure = secureOf(socket);
  if (!secure || secure->deferred) return 0;
  return handshake(socket, *secure);
}

bool isSecure(Socket& socket) { return secureOf(socket) != nullptr; }

namespace {

// On a non-blocking socket (after WSAEventSelect) a transfer that needs the
// peer first is a would-block, as for a plain socket.
bool wouldBlock(int sslError) { return sslError == SSL_ERROR_WANT_READ || sslError == SSL_ERROR_WANT_WRITE; }

}  // namespace

int secureSend(Socket& socket, const char* buf, int len) {
  std::shared_ptr<Secure> secure = secureOf(socket);
  if (!secure || !secure->ssl) return fail(WSAENOTCONN);
  if (len == 0) return 0;
  NoSigPipe quiet;
  int n = SSL_write(secure->ssl, buf, len);
  if (n <= 0) {
    int e = SSL_get_error(secure->ssl, n);
    ERR_clear_error();
    return fail(wouldBlock(e) ? WSAEWOULDBLOCK : WSAECONNRESET);
  }
  return n;
}

int secureReceive(Socket& socket, char* buf, int len) {
  std::shared_ptr<Secure> secure = secureOf(socket);
  if (!secure || !secure->ssl) return fail(WSAENOTCONN);
  if (len == 0) return 0;
  NoSigPipe quiet;
  int n = SSL_read(secure->ssl, buf, len);
  if (n > 0) return n;
  int e = SSL_get_error(secure->ssl, n);
  ERR_clear_error();
  if (wouldBlock(e)) return fail(WSAEWOULDBLOCK);
  return e == SSL_ERROR_ZERO_RETURN ? 0 : fail(WSAECONNRESET);
}

}  // namespace ws

int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD inSize, LPVOID, DWORD, LPDWORD returned, LPVOID, LPVOID) {
  ws::SocketRef sock = ws::find(s);
  if (!sock) return SOCKET_ERROR;
  if (returned) *returned = 0;
  std::shared_ptr<ws::Secure> secure = ws::secureOf(*sock);
  if (!secure) return ws::fail(WSAEOPNOTSUPP);
  switch (code) {
    case SO_SSL_SET_FLAGS: {
      if (!in || inSize < sizeof(DWORD)) return ws::fail(WSAEFAULT);
      DWORD flags;
      std::memcpy(&flags, in, sizeof flags);
      secure->deferred = (flags & SSL_FLAG_DEFER_HANDSHAKE) != 0;
      return 0;
    }
    case SO_SSL_SET_PROTOCOLS:
      // Any TLS version from 1.2 up is offered whatever the list names.
      if (!in || inSize < sizeof(DWORD)) return ws::fail(WSAEFAULT);
      return 0;
    case SO_SSL_SET_PEERNAME: {
      if (!in || inSize == 0) return ws::fail(WSAEFAULT);
      const char* name = static_cast<const char*>(in);
      secure->peer.assign(name, strnlen(name, inSize));
      return 0;
    }
    case SO_SSL_SET_VALIDATE_CERT_HOOK: {
      if (!in || inSize < sizeof(SSLVALIDATECERTHOOK)) return ws::fail(WSAEFAULT);
      SSLVALIDATECERTHOOK hook;
      std::memcpy(&hook, in, sizeof hook);
      secure->hook = hook.HookFunc;
      secure->hookArg = hook.pvArg;
      return 0;
    }
    case SO_SSL_PERFORM_HANDSHAKE: {
      {
        std::lock_guard<std::mutex> g(sock->lock);
        if (sock->phase != ws::Phase::Connected) return ws::fail(WSAENOTCONN);
      }
      int e = ws::handshake(*sock, *secure);
      return e ? ws::fail(e) : 0;
    }
    default:
      return ws::fail(WSAEINVAL);
  }
}
