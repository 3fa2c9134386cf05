// The personal-information store's object model, for its contacts: the
// application object (logon, default folders), a folder's item collection
// (1-based) and a contact's texts. Strings come back as automation strings
// that the caller frees.
#pragma once
#include "objbase.h"
#include "oleauto.h"

inline constexpr CLSID CLSID_Application = {
    0x05058F23, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IPOutlookApp = {0x05058F22, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};

// The contacts folder's kind.
#define olFolderContacts 10

class IContact : public IUnknown {
 public:
  virtual HRESULT get_LastName(BSTR* out) = 0;
  virtual HRESULT get_FirstName(BSTR* out) = 0;
  virtual HRESULT get_MiddleName(BSTR* out) = 0;
  virtual HRESULT get_MobileTelephoneNumber(BSTR* out) = 0;
  virtual HRESULT get_HomeTelephoneNumber(BSTR* out) = 0;
  virtual HRESULT get_BusinessTelephoneNumber(BSTR* out) = 0;
  virtual HRESULT get_WebPage(BSTR* out) = 0;
  virtual HRESULT get_Email1Address(BSTR* out) = 0;

 protected:
  ~IContact() = default;
};

class IPOutlookItemCollection : public IUnknown {
 public:
  virtual HRESULT get_Count(int* count) = 0;
  // The item at the 1-based index; for the contacts folder, a contact.
  virtual HRESULT Item(int index, IContact** item) = 0;

 protected:
  ~IPOutlookItemCollection() = default;
};

class IFolder : public IUnknown {
 public:
  virtual HRESULT get_Items(IPOutlookItemCollection** items) = 0;

 protected:
  ~IFolder() = default;
};

class IPOutlookApp : public IUnknown {
 public:
  virtual HRESULT Logon(long window) = 0;
  virtual HRESULT Logoff() = 0;
  // Only the contacts folder (olFolderContacts), and only while logged on.
  virtual HRESULT GetDefaultFolder(int kind, IFolder** folder) = 0;

 protected:
  ~IPOutlookApp() = default;
};

extern "C" {
// The handset's own, for tests: how many objects of the store are alive in this process.
LONG HsPimLiveObjects(void);
}
