// The one object through which the screens talk to the store's servers: it
// writes a message's request, posts it through the HTTP session on the plain
// or secure channel, lets the message read the reply and tells the listener
// (the screen that sent it) what happened. List images go one by one, from the
// image cache when it has them. Main thread only.
#pragma once
#include "qv_http_client.h"
#include "t_timer.h"

class QVMessage;
class QVMemberInfo;
class QVRecordList;
class QVItemInfo;

// The screen's side: onRequestEvent(event, context) with the events below.
class QVRequestListener {
 public:
  virtual ~QVRequestListener() = default;
  virtual void onRequestEvent(int event, void* context) = 0;
};

class QVRequestManager : public QVHttpResultTarget, public TTimer {
 public:
  // Listener events.
  enum Event { kPosted = 0, kNotAccepted = 1, kFailed = 2, kAccepted = 3, kImageStep = 4, kCancelled = 5, kRefused = 6 };
  static constexpr int kDeliveryMs = 50;

  static QVRequestManager* getInstance();
  static void destroyInstance();

  static QVMessage* createMessage(int kind);
  static void releaseMessage(QVMessage* message);
  static QVMessage* createImageRequest(const QVItemInfo* item);
  static QVMessage* createImageRequestForList(const QVRecordList* list);
  static QVMessage* createImageRequestForList(const QVRecordList* first, const QVRecordList* second);

  void setListener(QVRequestListener* listener, void* context);
  void clearListener();
  // 1 when a request was handed to the session or an image batch started, 0 when nothing was sent.
  int send(QVMessage* message);
  int loadImages(QVMessage* message, int first, int last);
  void cancel();
  void resend();
  bool isActive() const { return m_listener && m_current; }
  void stopDelivery() override;

  void onHttpResult(const unsigned char* data, int length, int error, void* message) override;
  void onTimer(void* parameter) override;

  int lastError() const { return m_lastError; }
  int lastResult() const { return m_lastResult; }
  int lastStatus() const { return m_lastStatus; }
  QVMemberInfo* member() const { return m_member; }

 private:
  QVRequestManager();
  ~QVRequestManager() override;
  void tell(int event, void* context);
  int runImages(QVMessage* message, int first, int last);

  QVRequestListener* m_listener = nullptr;
  void* m_context = nullptr;
  int m_lastError = -1017;
  int m_lastResult = 4000;
  int m_lastStatus = 0;
  QVMemberInfo* m_member = nullptr;
  QVMessage* m_current = nullptr;
  bool m_cancelled = false;
  const unsigned char* m_cached = nullptr;
  int m_cachedLength = 0;
};
