// The HTTP/1.0 client of one exchange: the request (request line, header
// lines, body) assembled into one buffer and sent, the response read into the
// shared line slots and body buffer, the outcome reported once to the result
// target. Two transports: the platform's plain sockets and the secure sockets.
#pragma once
#include <cstdint>

#include "qv_http_response.h"

// What the session and the request manager hear of an exchange.
class QVHttpResultTarget {
 public:
  virtual ~QVHttpResultTarget() = default;
  // The outcome: the body and its length with error 0, or a failure code with no data.
  virtual void onHttpResult(const unsigned char* data, int length, int error, void* message) = 0;
  // Stops a delivery of its own that is on its way (the request manager's cached images).
  virtual void stopDelivery() {}
  // The status code of the last response head read (-1 when it had none).
  int lastHttpStatus = -1;
  // The Content-Length of the exchange's response head (-1 without one, or before the head): a body reported
  // shorter than it was cut short by the peer's end, and a receiver that needs it whole refuses it.
  int lastExpectedLength = -1;
};

// Called by a transport when its connect has finished: 0, or the layer's code.
typedef void (*QVConnectCallback)(int error, void* user);

class QVHttpClient {
 public:
  static constexpr int kUrlMax = 1023, kMethodMax = 31, kSendMax = 2048;

  QVHttpClient();
  virtual ~QVHttpClient();
  QVHttpClient(const QVHttpClient&) = delete;
  QVHttpClient& operator=(const QVHttpClient&) = delete;

  // The client the transport callbacks use: the last one made, null once it is gone.
  static QVHttpClient* current();
  // The body buffer of the shared state (the image cache reads files into it).
  static unsigned char* bodyBuffer();
  static int bodyBufferSize() { return QVHttpResponse::kBodyMax; }

  void setResultTarget(QVHttpResultTarget* target, void* message);
  // Clears the shared state and keeps the URL or path; slot 0 is kept for the request line.
  void setUrl(const char* text);
  // 0; -2 (and -1004 reported) without a connection; -9 (and -1005) without a method or with a body over 307200.
  int openRequest(int connection, const char* method, const void* body, int length);
  // 0; -2 (and -1006) without a connection; -7 (and -1007) when the lines are full or the line too long.
  int addHeader(int connection, const char* name, const char* value);
  void setBody(int connection, const void* data, int length);

  virtual int createSocket(int kind, int protocol) = 0;
  // 0 connected at once, -19 or -98 pending (the callback follows), another code on failure.
  virtual int connect(int connection, const char* host, int port, QVConnectCallback callback, void* user) = 0;
  // Assembles the request and sends it; the response is read and reported.
  virtual int sendRequest(int connection);
  virtual int startReceiving(int connection) = 0;
  virtual int close(int connection) = 0;

  int connection() const { return connection_; }
  // The assembled request (after sendRequest): what went to the socket.
  const char* sentBytes() const { return send_; }
  int sentLength() const { return sendLength_; }

 protected:
  // Builds the request into the send buffer: its length, or -1007 (reported) when it does not fit.
  int assemble();
  // Reports once; the target may delete this client from inside the report.
  void report(const unsigned char* data, int length, int error);
  void noteStatus();
  QVHttpResponse& response();
  // What one receive should ask for: a byte of the head, a chunk of the body.
  int wanted();
  // Feeds what a receive gave (0 or less: the peer's end); the response's step.
  QVHttpResponse::Step take(const char* data, int n);
  // Sends the assembled request (again after a wait when `retry`).
  virtual int trySend(bool retry) = 0;

  int connection_ = -100;
  char send_[kSendMax];
  int sendLength_ = 0;
  QVConnectCallback connectCallback_ = nullptr;
  void* connectUser_ = nullptr;

 private:
  QVHttpResultTarget* target_ = nullptr;
  void* message_ = nullptr;
  bool reported_ = false;
};

// Over the platform's non-blocking sockets, on the main thread.
class QVPlainTransport : public QVHttpClient {
 public:
  ~QVPlainTransport() override;
  int createSocket(int kind, int protocol) override;
  int connect(int connection, const char* host, int port, QVConnectCallback callback, void* user) override;
  int startReceiving(int connection) override;
  int close(int connection) override;

  static constexpr int kMaxWaits = 20;
  static constexpr int kSilenceMs = 20000;

 private:
  static void onConnected(int socket, int result, void* user);
  static void onWritable(int socket, int result, void* user);
  static void onReadable(int socket, int result, void* user);
  static void onLookup(uint32_t address, int result, void* user);
  static void onSilence(int id, void* user);
  void connectTo(uint32_t address);
  int trySend(bool retry) override;
  void readSome();
  void waitForData();
  void fail(int code);
  void finish();
  void stopSilence();

  int port_ = 0;
  int waits_ = 0;
  int silence_ = 0;  // layer timer: a response that stays silent
  bool receiving_ = false;
};

// Over the secure sockets; every outcome is reported after the socket has
// closed, from a layer timer 200 ms later.
class QVSecureTransport : public QVHttpClient {
 public:
  ~QVSecureTransport() override;
  int createSocket(int kind, int protocol) override;
  int connect(int connection, const char* host, int port, QVConnectCallback callback, void* user) override;
  int startReceiving(int connection) override;
  int close(int connection) override;

  static constexpr int kDeliveryMs = 200;

 private:
  static void onSocketEvent(int event, int socket, int result, void* user);
  static void onDelivery(int id, void* user);
  int trySend(bool retry) override;
  void readSome();
  void finishWith(int code);

  bool pending_ = false;
  int pendingCode_ = 0;
  int delivery_ = 0;
};
