// The root class record.
#include "t_class.h"

const TClass* TRootClass::staticClass() {
  static const TClass record = {"TRootClass", nullptr};
  return &record;
}
