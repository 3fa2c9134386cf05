// The personal-information store's objects over the contacts of the root.
// The profile value "pim.fail" names one step that fails, for the callers'
// failure paths: "create", "logon", "folder", "items", "count", "item", or a
// contact property ("MobileTelephoneNumber").
#include "contacts.h"

#include <atomic>
#include <new>

#include "../cellcore/records.h"
#include "com_object.h"
#include "internal.h"
#include "pimstore.h"

namespace hspim {

// Indexed by Field, so this order must follow the enum in contacts.h; for example
// kFieldNames[kMobile] is "mobile".
const char* const kFieldNames[kFieldCount] = {"last", "first", "middle", "mobile",
                                               "home", "work",  "web",    "email"};

// Reads every record of the contacts file and pads or trims each one to kFieldCount texts, so the
// getters below can index any Field without a bounds check; a line with three fields gets five
// empty ones added.
std::vector<Contact> contacts() {
  std::vector<Contact> out;
  for (auto r : hsrec::readAll(kContactsFile)) {
    r.resize(kFieldCount);
    out.push_back(std::move(r));
  }
  return out;
}

// Writes all records back in one call and returns whatever hsrec::writeAll reports.
bool saveContacts(const std::vector<Contact>& all) { return hsrec::writeAll(kContactsFile, all); }

}  // namespace hspim

namespace {

// Shared by every store object on every thread, hence atomic; HsPimLiveObjects reads it.
std::atomic<LONG> g_live{0};

// Compares the whole profile value with step, so only one named step fails at a time: "item" fails
// Items::Item but not get_Count.
bool failsAt(const char* step) { return hs::profile("pim.fail") == step; }

// Counts the store's objects alive, so tests see every one released.
template <class... I>
class PimObject : public hs::ole::ComObject<I...> {
 protected:
  // Each derived object counts itself up here and down in the destructor, which runs when
  // ComObject::Release deletes it at zero references.
  PimObject() { ++g_live; }
  ~PimObject() override { --g_live; }
};

// Shared by every contact getter: it clears *out first, fails with E_FAIL when the property is the
// configured failing step, and otherwise converts the UTF-8 field to a new BSTR that the caller
// frees with SysFreeString.
HRESULT text(const std::string& value, const char* property, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (failsAt(property)) return E_FAIL;
  *out = SysAllocString(hs::utf8ToUtf16(value).c_str());
  // A null result from SysAllocString means its allocation failed, which is reported as
  // E_OUTOFMEMORY.
  return *out ? S_OK : E_OUTOFMEMORY;
}

class Contact final : public PimObject<IContact> {
 public:
  // Keeps its own copy of the fields, so later changes to the file or to the collection do not
  // affect it.
  explicit Contact(hspim::Contact fields) : fields_(std::move(fields)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown)) return hs::ole::give(this, out);
    return hs::ole::refuse(out);
  }
  HRESULT get_LastName(BSTR* out) override { return text(fields_[hspim::kLast], "LastName", out); }
  HRESULT get_FirstName(BSTR* out) override { return text(fields_[hspim::kFirst], "FirstName", out); }
  HRESULT get_MiddleName(BSTR* out) override { return text(fields_[hspim::kMiddle], "MiddleName", out); }
  HRESULT get_MobileTelephoneNumber(BSTR* out) override {
    return text(fields_[hspim::kMobile], "MobileTelephoneNumber", out);
  }
  HRESULT get_HomeTelephoneNumber(BSTR* out) override {
    return text(fields_[hspim::kHome], "HomeTelephoneNumber", out);
  }
  HRESULT get_BusinessTelephoneNumber(BSTR* out) override {
    return text(fields_[hspim::kBusiness], "BusinessTelephoneNumber", out);
  }
  HRESULT get_WebPage(BSTR* out) override { return text(fields_[hspim::kWebPage], "WebPage", out); }
  HRESULT get_Email1Address(BSTR* out) override { return text(fields_[hspim::kEmail], "Email1Address", out); }

 private:
  hspim::Contact fields_;
};

// The contacts as they were when the folder handed out its items.
class Items final : public PimObject<IPOutlookItemCollection> {
 public:
  // The snapshot is taken once, at construction; get_Count and Item answer from it even if the
  // file changes afterwards.
  Items() : all_(hspim::contacts()) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown)) return hs::ole::give(this, out);
    return hs::ole::refuse(out);
  }
  HRESULT get_Count(int* count) override {
    if (!count) return E_POINTER;
    if (failsAt("count")) return E_FAIL;
    *count = static_cast<int>(all_.size());
    return S_OK;
  }
  HRESULT Item(int index, IContact** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    // Indices are one-based: with three contacts, 1 to 3 are valid and 0 or 4 give E_INVALIDARG,
    // as does the "item" failure step.
    if (failsAt("item") || index < 1 || static_cast<size_t>(index) > all_.size()) return E_INVALIDARG;
    *item = new (std::nothrow) Contact(all_[static_cast<size_t>(index) - 1]);
    return *item ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::vector<hspim::Contact> all_;
};

class Folder final : public PimObject<IFolder> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown)) return hs::ole::give(this, out);
    return hs::ole::refuse(out);
  }
  HRESULT get_Items(IPOutlookItemCollection** items) override {
    if (!items) return E_POINTER;
    *items = nullptr;
    // Each call makes a new collection, and so a new snapshot of the file.
    if (failsAt("items")) return E_FAIL;
    *items = new (std::nothrow) Items;
    return *items ? S_OK : E_OUTOFMEMORY;
  }
};

class Application final : public PimObject<IPOutlookApp> {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // Both IIDs yield the same IPOutlookApp pointer; the cast selects it among the bases.
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IPOutlookApp))
      return hs::ole::give(static_cast<IPOutlookApp*>(this), out);
    return hs::ole::refuse(out);
  }
  // Sets loggedOn_, which GetDefaultFolder requires.
  HRESULT Logon(long) override {
    if (failsAt("logon")) return E_FAIL;
    loggedOn_ = true;
    return S_OK;
  }
  HRESULT Logoff() override {
    // Logoff without an earlier successful Logon fails.
    if (!loggedOn_) return E_FAIL;
    loggedOn_ = false;
    return S_OK;
  }
  HRESULT GetDefaultFolder(int kind, IFolder** folder) override {
    if (!folder) return E_POINTER;
    *folder = nullptr;
    // Being logged on is checked before the folder kind, so an unlogged call with a wrong kind
    // gets E_FAIL, not E_INVALIDARG.
    if (!loggedOn_ || failsAt("folder")) return E_FAIL;
    if (kind != olFolderContacts) return E_INVALIDARG;
    *folder = new (std::nothrow) Folder;
    return *folder ? S_OK : E_OUTOFMEMORY;
  }

 private:
  bool loggedOn_ = false;
};

}  // namespace

namespace hspim {

// The object's starting reference is dropped after QueryInterface: on success the caller holds the
// only reference, and on a refused IID this Release brings the count to zero and deletes the
// object.
HRESULT createApplication(REFIID iid, void** object) {
  if (failsAt("create")) return E_FAIL;
  auto* app = new (std::nothrow) Application;
  if (!app) return E_OUTOFMEMORY;
  HRESULT hr = app->QueryInterface(iid, object);
  app->Release();
  return hr;
}

}  // namespace hspim

// The number of store objects still alive; it is zero once every object has been released.
extern "C" LONG HsPimLiveObjects(void) { return g_live.load(); }
