// A developer screen: the store's version and build date.
#pragma once
#include "object_ref.h"
#include "qv_developer_page.h"

// Declares the information screen, whose three references are filled in onCreate and each stay
// null when the component is missing or of another type.
class TContainer;
class TTextField;

class QVInformation : public QVDeveloperPage {
 public:
  static constexpr const char* kBuildDate = "2012-02-07 17:26:18";
  static constexpr const char* kVersion = "1.18.00";

  QVInformation();
  ~QVInformation() override;
  const TEventMapEntry* getEventMap() override;

  void onCreate() override;

 private:
  TObjectRef<TContainer> m_body;
  TObjectRef<TTextField> m_buildDateField;
  TObjectRef<TTextField> m_versionField;
};
