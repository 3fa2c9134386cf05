// The widget host's application object: it takes the widget package path from the program's arguments, opens it
// through the widget manager when the port starts it, wraps input events for the host screen with the End-key
// bookkeeping, and ends the program when its last widget closes. One per program.
#pragma once
#include <cstdint>
#include <string>

#include "object_ref.h"

#include "dcd_status.h"
#include "t_application.h"

class TResourceReader;
class TWidgetManager;

class TPlayerApplication : public TApplication, public IDcdListener {
 public:
  TPlayerApplication(int argc, char** argv);
  ~TPlayerApplication() override;

  void resume(intptr_t p1, intptr_t p2) override;
  void pause(intptr_t p1, intptr_t p2) override;
  void start() override;
  void stop() override;
  bool dispatchEvent(TEvent* event) override;
  // A content-delivery report: the widget whose request waits for this operation gets it as a command event.
  void onDcdStatus(const char* name, const char* result, const char* detail, int operation, bool done) override;

  // With flag 0 and an open widget, the first one comes forward; otherwise the program ends.
  void showFirstWidgetOrQuit(int flag);
  // The path becomes an owned copy.
  void setPackagePath(const char* path);
  // The part of the text after its first slash, only while no path is set.
  void setPackagePathAfterSlash(const char* text);
  // Opens the held path.
  int openPackagePath();
  const char* getPackagePath() const { return m_packagePath.empty() ? nullptr : m_packagePath.c_str(); }
  TWidgetManager* getWidgetManager() const { return m_manager; }
  int getLastEndKeyKind() const { return m_lastEndKind; }
  TDcdStatus* getDcdStatusHeld() const { return m_dcdStatus; }
  // The reader holding "app/TessPlayer.res", made on the first request; null when it cannot be made.
  TResourceReader* getResourceReader();

 private:
  void takePackagePath(int argc, char** argv);
  void sendEndKeyPress();
  bool offerWrapped(TEvent* input);

  std::string m_packagePath;
  TWidgetManager* m_manager = nullptr;
  TDcdStatus* m_dcdStatus = nullptr;
  TObjectRef<TResourceReader> m_resources;
  int m_lastEndKind = 1;
};

// The program's application object, made on the first call (the port's getPlayerApplication hands it out).
TPlayerApplication* makePlayerApplication(int argc, char** argv);
TPlayerApplication* getPlayerApplicationIfAny();

// The arguments joined, each followed by one space, backslashes made slashes, spaces trimmed at both ends.
std::string joinPackageArguments(int argc, char** argv);
