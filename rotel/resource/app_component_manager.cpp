// The application component manager.
#include "app_component_manager.h"

#include "class_table.h"
#include "t_component.h"

// A null set name gives the set an empty name. The skin file is listed with the reader before the
// set is handed that reader, so the set sees the file from the start.
TAppComponentManager::TAppComponentManager(const char* uiSetName, const char* resourceFileName)
    : m_reader(new TResourceReader()),
      m_set(new TUiSet(TString(uiSetName ? uiSetName : ""))),
      // Made at once rather than on first registration, so that screen files added before a registration see it.
      m_readerClasses(new TClassByCodeTable()) {
  // Without a reader no file is listed and the set is given no reader.
  if (m_reader.isNull()) return;
  if (resourceFileName) m_reader->addFile(TString(resourceFileName), 0, 0);
  if (!m_set.isNull()) m_set->setResourceReader(m_reader.get());
}

TAppComponentManager::~TAppComponentManager() {
  // Screen files may outlive the manager in other holders' hands: they forget it.
  if (m_reader.isNull()) return;
  // Only compact-header readers that still name this manager are told to forget it; readers of
  // other kinds, and those belonging to another manager, are left alone.
  for (int i = 0; i < m_reader->getFileCount(); ++i) {
    auto* ex = dynamic_cast<TResourceFileReaderEx*>(m_reader->getFileAt(i));
    if (ex && ex->getManager() == this) ex->forgetManager();
  }
}

bool TAppComponentManager::addResourceFile(const char* fileName) {
  if (m_reader.isNull() || !fileName) return false;
  TObjectRef<TResourceFileReaderEx> file(
      new TResourceFileReaderEx(this, m_reader.get(), m_readerClasses.get(), TString(fileName), 0));
  if (!file.isNull()) m_reader->addFileReader(file.get());
  return true;
}

bool TAppComponentManager::removeResourceFile(int package) {
  return !m_reader.isNull() && m_reader->removePackage(package);
}

bool TAppComponentManager::bindUi(const char* componentClassName, const TClass* uiClass, bool preload, int skinId) {
  const TClass* component = componentClassName ? findClass(componentClassName) : nullptr;
  if (m_set.isNull() || !component) return false;
  // The low 22 bits of the id are kept and bit 22 is set. For example, 5 becomes 0x400005, and
  // 0xC00007 becomes 0x400007 because its higher bits are dropped.
  return m_set->addUi(component, uiClass, preload, (skinId & 0x3FFFFF) | 0x400000);
}

void TAppComponentManager::registerComponentReader(int typeCode, const TClass* readerClass) {
  if (!m_readerClasses.isNull()) m_readerClasses->put(typeCode, readerClass);
}

TComponent* TAppComponentManager::createComponent(const TClass* componentClass) {
  TObject* made = TClass::newInstance(componentClass);
  auto* component = dynamic_cast<TComponent*>(made);
  if (!component) {
    // The made object is held by this reference only for this scope, so it is released on return
    // rather than kept alive with no holder.
    TObjectRef<TObject> drop(made);  // a class that makes no component
    return nullptr;
  }
  // getUi gives null when there is no set, so the component may get no delegate.
  component->setComponentUi(getUi(componentClass), true);
  return component;
}

TComponentUi* TAppComponentManager::getUi(const TClass* componentClass) {
  return m_set.isNull() ? nullptr : m_set->getUi(componentClass);
}
