// An application's own screens: a UI set of its name painting with the application's skin file, screen files whose
// component records use the compact header, reader classes of its own by component type code, and components
// made with the set's delegates.
#pragma once
#include "object.h"
#include "object_ref.h"
#include "resource_file_reader.h"
#include "resource_reader.h"
#include "t_class.h"
#include "ui_set.h"

class TComponent;
class TComponentUi;

class TAppComponentManager : public TObject {
 public:
  // A UI set of the name over a resource reader that holds the resource file (mode 0, location 0).
  TAppComponentManager(const char* uiSetName, const char* resourceFileName);
  ~TAppComponentManager() override;
  TAppComponentManager(const TAppComponentManager&) = delete;
  TAppComponentManager& operator=(const TAppComponentManager&) = delete;

  // Lists a compact-header reader of the file (location 0) with the resource reader, whether or not the file
  // opened; false only without a resource reader.
  bool addResourceFile(const char* fileName);
  bool removeResourceFile(int package);
  // Binds the registered component class to the delegate class with the skin id moved into package 1; false for
  // a class that is not registered.
  bool bindUi(const char* componentClassName, const TClass* uiClass, bool preload, int skinId);
  // The reader class of the type code for this manager's screen files, replacing an earlier one.
  void registerComponentReader(int typeCode, const TClass* readerClass);
  // A new component of the class with the set's delegate for it; null when the class makes no component.
  TComponent* createComponent(const TClass* componentClass);
  TComponentUi* getUi(const TClass* componentClass);
  TResourceReader* getResourceReader() const { return m_reader.get(); }
  TUiSet* getUiSet() const { return m_set.get(); }

 private:
  TObjectRef<TResourceReader> m_reader;
  TObjectRef<TUiSet> m_set;
  TObjectRef<TClassByCodeTable> m_readerClasses;
};
