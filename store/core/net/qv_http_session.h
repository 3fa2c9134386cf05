// One HTTP exchange at a time between the store and its servers: the endpoint
// of a message (server mode, channel, path, port), the data connection, the
// socket through a client of the right transport, the store's fixed headers,
// and the outcome reported to the result target. Main thread only.
#pragma once
#include "qv_http_client.h"
#include "t_timer.h"

class QVMessage;
class QVProductInfo;

// Failure codes of the session (with no data).
constexpr int QVSESSION_NETWORK_FAILED = -1000;
constexpr int QVSESSION_CONNECT_FAILED = -1001;
constexpr int QVSESSION_REFUSED = -1002;
constexpr int QVSESSION_CONNECT_REFUSED = -1013;
constexpr int QVSESSION_LATE = -1014;
constexpr int QVSESSION_CELLULAR_TIMEOUT = -1015;
constexpr int QVSESSION_WIFI_FAILED = -1019;
constexpr int QVSESSION_NETWORK_TIMEOUT = -1026;

class QVHttpSession : public TTimer {
 public:
  enum Mode { kDevelop = 1, kStaging = 2, kCommercial = 3 };
  // Endpoint kinds.
  enum Endpoint { kStore, kAlternate, kPayment, kDescriptor, kProvisioning, kEndpoints };
  static constexpr int kBodyMax = 1024;
  static constexpr int kConnectMs = 20000, kWifiRetryMs = 500, kFirstSendMs = 2000;
  static constexpr int kHostMax = 127, kUrlMax = 255;

  static QVHttpSession* getInstance();
  // Ends the singleton (the program's end; tests between cases).
  static void destroyInstance();

  void postPlain(const unsigned char* data, int length, QVHttpResultTarget* target, QVMessage* message);
  void postSecure(const unsigned char* data, int length, QVHttpResultTarget* target, QVMessage* message);
  void fetchImage(const char* url, QVHttpResultTarget* target, QVMessage* message);
  // The GETs of the download flow: 1 when the request was started, 0 when a
  // value could not go into the URL (nothing is sent then).
  int requestPurchaseDescriptor(const QVProductInfo* product, QVHttpResultTarget* target, const char* text);
  int requestProvisioning(const char* text, QVHttpResultTarget* target, QVMessage* message);
  void cancel();
  bool isBusy() const;
  void setServerMode(int mode);
  int getServerMode() const { return m_mode; }
  void disconnectNetwork();
  void stopTimer();
  // The first request of the run, held 2 s after its socket connected, is sent now.
  void sendPending();
  // The object whose delivery timer a cancel stops (the request manager).
  void setDeliveryOwner(QVHttpResultTarget* owner) { m_deliveryOwner = owner; }
  // Who hears the outcome of the current or last exchange.
  QVHttpResultTarget* resultTarget() const { return m_target; }

  // The endpoint's URL for the current mode and the channel ("http://host:port/path").
  const char* endpointUrl(Endpoint kind, bool secure);
  const char* url() const { return m_url; }
  const char* host() const { return m_host; }
  int port() const { return m_port; }

  void onTimer(void* parameter) override;

 private:
  QVHttpSession();
  ~QVHttpSession() override;

  void post(bool secure, const unsigned char* data, int length, QVHttpResultTarget* target, QVMessage* message);
  int requestText(const char* path, Endpoint kind, QVHttpResultTarget* target, QVMessage* message,
                  const char* file);
  void begin(bool secure, QVHttpResultTarget* target, QVMessage* message);
  void setTarget(const char* url);
  void closeClient();
  void bringUp(int code);
  void connectSocket();
  void report(int code);
  void startTimer(int ms, int id);
  bool onWifi() const;
  static void onNetwork(int result, void* user);
  static void onFirstConnect(int error, void* user);
  static void onSendReady(int error, void* user);
  void send(int error);

  int m_mode = kCommercial;
  QVHttpClient* m_client = nullptr;
  int m_connection = -100;
  char m_url[kUrlMax + 1] = {};
  char m_host[kHostMax + 1] = {};
  int m_port = 0;
  const char* m_method = "POST";
  unsigned char m_body[kBodyMax] = {};
  int m_bodyLength = 0;
  QVHttpResultTarget* m_target = nullptr;
  QVMessage* m_message = nullptr;
  QVHttpResultTarget* m_deliveryOwner = nullptr;
  bool m_timedOut = false;
  bool m_connectedOnce = false;
  bool m_waitingFirstSend = false;
  char m_endpoint[kUrlMax + 1] = {};
};
