// The base of every UI delegate: the object that lays a component out and paints it, and publishes the values of
// its look under integer property ids.
#pragma once
#include "geometry.h"
#include "int_tables.h"
#include "object_hash.h"
#include "t_class.h"

class TComponent;
class TBackground;
class CJepGraphics;
class TResourceFileReader;
class TUiProperty;

class TComponentUi : public TObjectHash {
  JEP_DECLARE_CLASS()

 public:
  TComponentUi();
  ~TComponentUi() override;

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  // The component's background for its state (none when its "bg.shows" is "false" or the type is 0), drawn
  // over its bounds unless the skin paints it itself (type 4).
  virtual TBackground* getBackground(TComponent* component);
  virtual void paintBackground(TComponent* component, CJepGraphics* g);
  // Paints the background; false (nothing more drawn).
  virtual bool paint(TComponent* component, CJepGraphics* g);
  virtual bool layout(TComponent* component);
  // True when the delegate re-read its look and the component must be laid out again.
  virtual bool refresh(TComponent* component);
  // This delegate when forceCopy is false and no other holder has it; otherwise a new delegate of the same class
  // that this one is cloned into (null when the class cannot be made).
  virtual TComponentUi* getUnshared(bool forceCopy);
  // Skin delegates read their look from the skin's style record here.
  virtual bool readStyle(TResourceFileReader* reader);
  // 1 when the point (in the component's own coordinates) lies on it, 0 when not; skins answer codes of their
  // own (parts, zones, positions), any non-zero code counting as inside.
  virtual int containsPoint(TComponent* component, const CJepPoint& point);
  // The value of a published property as its type's descriptor hands it out: the address of the field for plain
  // values, the object itself for references. Null for an id below 1 or an unknown id.
  virtual void* getProperty(int id);
  // Copies the published value into `out` (for references: `out` is a TObjectRef<IObject>); false for an id
  // below 1, an unknown id or a type without descriptor.
  virtual bool getPropertyValue(int id, void* out);
  // Writes a value into the field published under the id, through its type's assignment: for plain values `value`
  // is the address of the source value, for references the object itself (null clears). False (nothing changes)
  // for an id below 1, an unknown id or a type without descriptor.
  virtual bool assignProperty(int id, const void* value);
  // Clones the source into this delegate.
  virtual void copyFrom(TComponentUi* source);
  // Skin delegates copy themselves into the target (or a new delegate when it is null) and return it.
  virtual TComponentUi* clone(TComponentUi* target);
  // Skin delegates call setProperty for each published field; the base publishes nothing.
  virtual bool publishProperties();
  // Publishes the field at `value` under the id with the value type; replaces an earlier record of the id.
  virtual bool setProperty(int id, int type, void* value);

 private:
  // The record of a property id, publishing first when nothing is published yet; null when unknown.
  const TUiProperty* findProperty(int id);

  TObjectRef<TIntObjectTable> m_properties;
};
