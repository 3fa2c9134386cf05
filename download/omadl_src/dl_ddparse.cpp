// The descriptor parser. The parse's context (the element the texts belong
// to) lives in a record of its own, made afresh for every parse.
#include "dl_ddparse.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "dl_port.h"
#include "dl_trace.h"
#include "dl_trace_families.h"
#include "varn_process.h"
#include "xmlscn.h"

// Reads a download descriptor into an OMAdl_Descriptor by handing SAX callbacks to the parseString
// entry of the xmlscn library. startElement creates product and media object records and sets the
// context. endElement restores the context. characters stores each element's text in the field
// chosen by the element name and the context, so a text lands in the most recently opened product
// or media object. One ParseContext, built in DDParsing, carries the record, the context and the
// counts through every callback of a parse. DD_Validate_Check then decides whether the filled
// record can be downloaded, and DD_FreeProducts releases the lists the parse built.
#define DL_SOURCE ".\\Src\\dl_ddparse"

namespace {

// The element whose texts follow; currentInfo and characters choose their target record from it,
// and E_PAR_NONE means no product or media object is open.
enum { E_PAR_NONE = 0, E_PAR_VENDOR = 1, E_PAR_PRODUCT = 2, E_PAR_MEDIAOBJECT = 3 };
// Which addInfo field the next "value" attribute goes into; it is reset after each value, so every
// value needs its own key before it.
enum AddInfoKey { KEY_NONE, KEY_ID, KEY_PROGNAME, KEY_VERSION };

// One per DDParsing call, passed as the user pointer to every callback; d is the record being
// filled.
struct ParseContext {
  OMAdl_Descriptor* d;
  int context;
  int remembered;  // the context when the last mediaObject began
  int products, mediaObjects;  // records made by this parse
  bool tooLarge;               // the parse stopped at a record past the bounds
};

// Counts a record about to be made; false (and the parse marked too large) past the bound.
bool countRecord(ParseContext* c, int* count, int bound, const char* what) {
  // The bound is checked before counting, so with a bound of 8 the ninth product fails (8 >= 8).
  // Marking tooLarge lets DDParsing answer kDDTooLarge instead of the parse's own result.
  if (*count >= bound) {
    DL_FamilyTrace(DLT_UTIL, "DDParsing():more than %d %s\n", bound, what);
    c->tooLarge = true;
    return false;
  }
  ++*count;
  return true;
}

// Records are appended at the tail, so the tail is the product the parser opened most recently.
OMAdl_Product* lastProduct(const OMAdl_Descriptor* d) {
  return static_cast<OMAdl_Product*>(DLlist_TailData(d->products));
}
OMAdl_MediaObject* lastMediaObject(const OMAdl_Descriptor* d) {
  // A media object is looked for only under the last product.
  OMAdl_Product* p = lastProduct(d);
  return p ? static_cast<OMAdl_MediaObject*>(DLlist_TailData(p->mediaObjects)) : nullptr;
}

// The object description the context points at: the last product or its last media object.
OMAdl_ObjectInfo* currentInfo(const ParseContext* c) {
  if (c->context == E_PAR_PRODUCT) {
    OMAdl_Product* p = lastProduct(c->d);
    return p ? &p->info : nullptr;
  }
  if (c->context == E_PAR_MEDIAOBJECT) {
    OMAdl_MediaObject* m = lastMediaObject(c->d);
    return m ? &m->info : nullptr;
  }
  // The vendor and no-context cases have no object description.
  return nullptr;
}

// Copies a text of `length` bytes into a field of `size` bytes; -1 when it does not fit.
int put(char* field, size_t size, const char* text, int length) {
  // The length must leave room for the terminator: with size 128, a 127-byte text fits and a
  // 128-byte one fails. On failure the field keeps its old contents, because the clearing comes
  // after the check.
  if (length < 0 || static_cast<size_t>(length) >= size) return -1;
  std::memset(field, 0, size);
  std::memcpy(field, text, static_cast<size_t>(length));
  return 0;
}
// PUT only works on array fields, where sizeof gives the size; fields reached through a pointer
// use put with an explicit size.
#define PUT(field, text, length) put(field, sizeof(field), text, length)

// Gives 0 for a text without leading digits and for a value outside int32_t. Text after the digits
// is ignored, so "12s" gives 12.
int32_t decimal(const char* text) {
  // strtol sets errno on overflow but never clears it, so errno is cleared first.
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || errno || value > INT32_MAX || value < INT32_MIN) return 0;
  return static_cast<int32_t>(value);
}

// Only traces. DDParsing frees the products before parsing, so finding products already there is
// worth a trace.
void startDocument(void* user) {
  const ParseContext* c = static_cast<const ParseContext*>(user);
  DL_FamilyTrace(DLT_UTIL, "startDocument()%s\n", c->d->products ? ": the record already has products" : "");
}
void endDocument(void*) { DL_FamilyTrace(DLT_UTIL, "endDocument()\n"); }
void parsingError(void*, int code, const char* name) {
  DL_FamilyTrace(DLT_UTIL, "ParsingError():[%d] <%s>\n", code, name ? name : "");
}

// Returns the name of pair i and its value through `value`; i must be below attributes->count.
const char* attribute(const SaxAttributeList* attributes, int i, const char** value) {
  *value = attributes->pairs[i]->value;
  return attributes->pairs[i]->name;
}

// Any nonzero answer goes back to the XML library. -17 marks an allocation failure; -1 marks an
// element that is malformed, out of place or beyond the bounds.
int startElement(void* user, const char* name, const SaxAttributeList* attributes) {
  ParseContext* c = static_cast<ParseContext*>(user);
  OMAdl_Descriptor* d = c->d;
  // vendor, product and mediaObject must carry no attributes; media, text and addInfo must carry
  // some.
  bool has = attributes && attributes->count > 0;
  if (std::strcmp(name, "vendor") == 0) {
    if (has) return -1;
    c->context = E_PAR_VENDOR;
  } else if (std::strcmp(name, "product") == 0) {
    if (has) return -1;
    c->context = E_PAR_PRODUCT;
    // The context is already PRODUCT when the count fails, but the parse stops there.
    if (!countRecord(c, &c->products, kDDMaxProducts, "products")) return -1;
    // The list is created by the first product.
    if (!d->products && !(d->products = DLlist_Create())) return -1;
    OMAdl_Product* p = static_cast<OMAdl_Product*>(DLport_Calloc(1, sizeof(OMAdl_Product)));
    if (!p) return -17;
    // The list does not hold the record when appending fails, so it is freed here.
    if (DLlist_Append(d->products, p) != 1) {
      DLport_Free(p);
      return -17;
    }
  } else if (std::strcmp(name, "mediaObject") == 0) {
    if (has) return -1;
    // Saved so that endElement can restore the enclosing context when the mediaObject closes; a
    // nested mediaObject would overwrite it.
    c->remembered = c->context;
    c->context = E_PAR_MEDIAOBJECT;
    OMAdl_Product* p = lastProduct(d);
    // A mediaObject outside any product is refused.
    if (!p) return -1;
    // The count lives in the context, not in the product, so the bound applies across all
    // products.
    if (!countRecord(c, &c->mediaObjects, kDDMaxMediaObjects, "media objects")) return -1;
    if (!p->mediaObjects && !(p->mediaObjects = DLlist_Create())) return -1;
    OMAdl_MediaObject* m = static_cast<OMAdl_MediaObject*>(DLport_Calloc(1, sizeof(OMAdl_MediaObject)));
    if (!m) return -17;
    if (DLlist_Append(p->mediaObjects, m) != 1) {
      DLport_Free(m);
      return -17;
    }
  } else if (std::strcmp(name, "media") == 0) {
    // Only DDVersion is kept; other attributes are ignored.
    if (!has) return -1;
    for (int i = 0; i < attributes->count; ++i) {
      const char* value;
      if (std::strcmp(attribute(attributes, i, &value), "DDVersion") == 0 &&
          PUT(d->DDVersion, value, static_cast<int>(std::strlen(value))) < 0)
        return -1;
    }
  } else if (std::strcmp(name, "text") == 0) {
    // id and display go to the current product's or media object's description. A text element
    // with neither attribute stores nothing and is not checked for context.
    if (!has) return -1;
    for (int i = 0; i < attributes->count; ++i) {
      const char* value;
      const char* key = attribute(attributes, i, &value);
      bool id = std::strcmp(key, "id") == 0;
      if (!id && std::strcmp(key, "display") != 0) continue;
      OMAdl_ObjectInfo* info = currentInfo(c);
      if (!info) return -1;
      int n = static_cast<int>(std::strlen(value));
      if ((id ? PUT(info->textId, value, n) : PUT(info->textDisplay, value, n)) < 0) return -1;
    }
  } else if (std::strcmp(name, "addInfo") == 0) {
    // addInfo is accepted only inside a mediaObject.
    if (!has || c->context != E_PAR_MEDIAOBJECT) return -1;
    AddInfoKey selected = KEY_NONE;
    for (int i = 0; i < attributes->count; ++i) {
      const char* value;
      const char* key = attribute(attributes, i, &value);
      if (std::strcmp(key, "key") == 0) {
        // An unknown key refuses the whole descriptor.
        if (std::strcmp(value, "ID") == 0)
          selected = KEY_ID;
        else if (std::strcmp(value, "player_progname") == 0)
          selected = KEY_PROGNAME;
        else if (std::strcmp(value, "player_version") == 0)
          selected = KEY_VERSION;
        else
          return -1;
      } else if (std::strcmp(key, "value") == 0) {
        // Attribute order matters: key="ID" value="x" stores x in addInfoID, while a value before
        // any key fails.
        OMAdl_MediaObject* m = lastMediaObject(d);
        if (selected == KEY_NONE || !m) return -1;
        int n = static_cast<int>(std::strlen(value));
        char* field = selected == KEY_ID        ? m->addInfoID
                      : selected == KEY_PROGNAME ? m->addInfoPlayerProgname
                                                 : m->addInfoPlayerVersion;
        // The field is chosen through a pointer, so its size is given explicitly.
        if (put(field, 128, value, n) < 0) return -1;
        selected = KEY_NONE;
      }
    }
  }
  return 0;
}

// Closing a product changes nothing, so later texts still go to the last product until another
// element changes the context.
int endElement(void* user, const char* name) {
  ParseContext* c = static_cast<ParseContext*>(user);
  if (std::strcmp(name, "vendor") == 0) {
    c->context = E_PAR_NONE;
    c->remembered = E_PAR_NONE;
  } else if (std::strcmp(name, "mediaObject") == 0) {
    c->context = c->remembered;
    c->remembered = E_PAR_NONE;
  }
  return 0;
}

// The names list ends with a null pointer.
bool named(const char* element, const char* const* names) {
  for (; *names; ++names)
    if (std::strcmp(element, *names) == 0) return true;
  return false;
}

// The 512- and 128-byte fields of an object description by element name; null when it is none of them.
char* infoField(OMAdl_ObjectInfo* info, const char* element, size_t* size) {
  // With an offset and a size per name, one lookup serves both the probe in characters and the
  // real record.
  struct Field {
    const char* name;
    size_t offset, size;
  };
#define F(n, f) {n, offsetof(OMAdl_ObjectInfo, f), sizeof(OMAdl_ObjectInfo::f)}
  static const Field kFields[] = {
      F("contentID", contentID),        F("description", description),
      F("text", text),                  F("infoURL", infoURL),
      F("installParam", installParam),  F("installNotifyURI", installNotifyURI),
      F("downloadNotifyURI", downloadNotifyURI), F("deleteNotifyURI", deleteNotifyURI),
      F("roapURL", roapURL),            F("environment", environment),
      F("license", license),            F("order", order),
      F("roap:roapTrigger", roapTrigger), F("riID", riID),
      F("roID", roID),                  F("name", name),
  };
#undef F
  // The first matching name wins.
  for (const Field& f : kFields)
    if (std::strcmp(element, f.name) == 0) {
      *size = f.size;
      return reinterpret_cast<char*>(info) + f.offset;
    }
  return nullptr;
}

// Stores the text of one element. Texts outside any element are ignored; an empty text is refused.
int characters(void* user, const char* text, int length, const char* element) {
  ParseContext* c = static_cast<ParseContext*>(user);
  OMAdl_Descriptor* d = c->d;
  if (!text || length < 1) return -1;
  if (!element) return 0;
  // Each list ends with a null pointer, as named expects.
  static const char* const kDescriptorTexts[] = {"nextURL", "updatedDDURI", "reservationNotifyURI", nullptr};
  static const char* const kVendorTexts[] = {"home", "logo", "support", nullptr};
  static const char* const kMediaTexts[] = {"size", "installSize", "type", "objectID", "objectVersion",
                                            "objectValidityTime", nullptr};
  // Texts of the descriptor and the vendor, whatever the context.
  if (named(element, kDescriptorTexts)) {
    // Within each list the first letter tells the three names apart.
    char* field = element[0] == 'n' ? d->nextURL : element[0] == 'u' ? d->updatedDDURI : d->reservationNotifyURI;
    return put(field, 512, text, length);
  }
  if (named(element, kVendorTexts)) {
    char* field = element[0] == 'h' ? d->vendorHome : element[0] == 'l' ? d->vendorLogo : d->vendorSupport;
    return put(field, 512, text, length);
  }
  // Member pointers let one loop fill any of the five numbers.
  static const struct {
    const char* name;
    int32_t OMAdl_Descriptor::*field;
  } kNumbers[] = {{"timestamp", &OMAdl_Descriptor::timestamp},
                  {"downloadTime", &OMAdl_Descriptor::downloadTime},
                  {"interval", &OMAdl_Descriptor::interval},
                  {"timeInterval", &OMAdl_Descriptor::timeInterval},
                  {"timeIntervalExpire", &OMAdl_Descriptor::timeIntervalExpire}};
  for (const auto& n : kNumbers)
    if (std::strcmp(element, n.name) == 0) {
      // The text is not terminated at `length`, so it is copied into a terminated buffer. At most
      // 31 bytes are kept, so a longer number is cut to its first 31 characters.
      char copy[32] = {};
      std::memcpy(copy, text, static_cast<size_t>(length < 31 ? length : 31));
      d->*n.field = decimal(copy);
      return 0;
    }
  // The field ends as 1 for TRUE and 2 for FALSE; when it is missing, it stays 0, which
  // DD_Validate_Check refuses.
  if (std::strcmp(element, "compound") == 0) {
    OMAdl_Product* p = c->context == E_PAR_PRODUCT ? lastProduct(d) : nullptr;
    if (!p) return -1;
    if ((length == 4 && (std::strncmp(text, "TRUE", 4) == 0 || std::strncmp(text, "true", 4) == 0)))
      p->compound = 1;
    else if (length == 5 && (std::strncmp(text, "FALSE", 5) == 0 || std::strncmp(text, "false", 5) == 0))
      p->compound = 2;
    else
      return -1;
    return 0;
  }
  // Outside a vendor, "name" falls through to the object description's name field.
  if (std::strcmp(element, "name") == 0 && c->context == E_PAR_VENDOR) return PUT(d->vendorName, text, length);
  // There is no target media object outside a mediaObject.
  OMAdl_MediaObject* m = c->context == E_PAR_MEDIAOBJECT ? lastMediaObject(d) : nullptr;
  if (named(element, kMediaTexts)) {
    if (!m) return -1;
    char* field = std::strcmp(element, "size") == 0          ? m->size
                  : std::strcmp(element, "installSize") == 0 ? m->installSize
                  : std::strcmp(element, "type") == 0        ? m->type
                  : std::strcmp(element, "objectID") == 0    ? m->objectID
                  : std::strcmp(element, "objectVersion") == 0 ? m->objectVersion
                                                               : m->objectValidityTime;
    // These media object fields are 128 bytes each.
    return put(field, 128, text, length);
  }
  if (std::strcmp(element, "server") == 0) {
    if (!m || PUT(m->server, text, length) < 0) return -1;
    const char* slash = std::strrchr(m->server, '/');
    const char* file = slash ? slash + 1 : m->server;
    return PUT(m->fileName, file, static_cast<int>(std::strlen(file)));
  }
  if (std::strcmp(element, "progressiveDownloadFlag") == 0) {
    if (!m) return -1;
    // Only uppercase TRUE sets the flag; "true" gives 0, unlike compound.
    m->progressiveDownloadFlag = length == 4 && std::strncmp(text, "TRUE", 4) == 0 ? 1 : 0;
    return 0;
  }
  if (std::strcmp(element, "suppressUserConfirmation") == 0) {
    if (!m) return -1;
    // Any other text, including an empty one, gives 3.
    if (length == 6 && std::strncmp(text, "Always", 6) == 0)
      m->suppressUserConfirmation = 1;
    else if (length == 19 && std::strncmp(text, "UserConfirmStepOnly", 19) == 0)
      m->suppressUserConfirmation = 2;
    else
      m->suppressUserConfirmation = 3;
    return 0;
  }
  if (std::strcmp(element, "iconURI") == 0) {
    OMAdl_ObjectInfo* info = currentInfo(c);
    if (!info) return -1;
    // The count grows before the check, so a third icon refuses the descriptor.
    ++info->iconCount;
    if (info->iconCount == 1) return PUT(info->iconURI1, text, length);
    if (info->iconCount == 2) return PUT(info->iconURI2, text, length);
    return -1;
  }
  size_t size = 0;
  // The probe is only used to learn whether the element names an object field; its contents are
  // never read.
  OMAdl_ObjectInfo probe;
  if (infoField(&probe, element, &size)) {
    OMAdl_ObjectInfo* info = currentInfo(c);
    // contentID outside a product or media object is ignored; the other description fields there
    // are refused.
    if (!info) return std::strcmp(element, "contentID") == 0 ? 0 : -1;
    return put(infoField(info, element, &size), size, text, length);
  }
  // Unknown elements are ignored.
  return 0;
}

}  // namespace

// Empties each media object list, freeing each object's content, then each product. DLlist_Free
// receives the addresses of the list pointers.
void DD_FreeProducts(OMAdl_Descriptor* d) {
  if (!d) return;
  while (d->products && d->products->head) {
    OMAdl_Product* p = static_cast<OMAdl_Product*>(DLlist_RemoveHead(d->products, false));
    while (p->mediaObjects && p->mediaObjects->head) {
      OMAdl_MediaObject* mo = static_cast<OMAdl_MediaObject*>(DLlist_RemoveHead(p->mediaObjects, false));
      DLport_Free(mo->content);
      DLport_Free(mo);
    }
    DLlist_Free(&p->mediaObjects, false);
    DLport_Free(p);
  }
  DLlist_Free(&d->products, false);
}

int DDParsing(int session, const char* body, int length, OMAdl_Descriptor* descriptor) {
  if (!body || length < 1 || !descriptor) return -1;
  // The fields a descriptor fills start empty; the session's own stay.
  DD_FreeProducts(descriptor);
  // Both clears depend on the field order in OMAdl_Descriptor: everything from DDVersion up to
  // products, and from updatedDDURI up to lastKind, is zeroed. Reordering the record changes what
  // is cleared.
  std::memset(descriptor->DDVersion, 0, offsetof(OMAdl_Descriptor, products) - offsetof(OMAdl_Descriptor, DDVersion));
  std::memset(descriptor->updatedDDURI, 0,
              offsetof(OMAdl_Descriptor, lastKind) - offsetof(OMAdl_Descriptor, updatedDDURI));
  // The size is checked after clearing, so an oversize body leaves an empty record.
  if (length > kDDBodyLimit) {
    DL_FamilyTrace(DLT_UTIL, "DDParsing():session %d: a body of %d bytes is no descriptor\n", session, length);
    return kDDTooLarge;
  }
  // The library is loaded for this parse and freed right after it.
  void* library = TKNL_LoadLibrary("l000xmlscn");
  using ParseString = int (*)(const char*, void*, const SaxCallbacks*);
  ParseString parse = library ? reinterpret_cast<ParseString>(TKNL_GetProcAddress(library, "parseString")) : nullptr;
  if (!parse) {
    DL_ErrTrace(DL_SOURCE, __LINE__, "DDParsing():session %d: no parseString\n", session);
    if (library) TKNL_FreeLibrary(library);
    return -1;
  }
  SaxCallbacks callbacks{};
  callbacks.startDocument = startDocument;
  callbacks.endDocument = endDocument;
  callbacks.startElement = startElement;
  callbacks.endElement = endElement;
  callbacks.characters = characters;
  callbacks.error = parsingError;
  ParseContext context{descriptor, E_PAR_NONE, E_PAR_NONE, 0, 0, false};
  int rc = parse(body, &context, &callbacks);
  TKNL_FreeLibrary(library);
  DL_FamilyTrace(DLT_UTIL, "DDParsing():session %d parsed [%d]\n", session, rc);
  // Running past a bound outranks whatever the parse itself answered.
  return context.tooLarge ? kDDTooLarge : rc;
}

// For example, "app-1_2" passes, while "../x" and the empty string fail.
bool DD_SafeObjectID(const char* objectID) {
  if (!objectID || !*objectID) return false;
  for (const char* p = objectID; *p; ++p) {
    char ch = *p;
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    if (!ok) return false;
  }
  return true;
}

// The first failed rule is traced, and its reason stops all further checks.
int DD_Validate_Check(const OMAdl_Descriptor* d) {
  const char* why = nullptr;
  if (!d)
    why = "no record";
  else if (DLlist_Count(d->products) == 0)
    why = "no product";
  else if (!d->DDVersion[0])
    why = "no DDVersion";
  else if (!d->nextURL[0])
    why = "no nextURL";
  // The loop starts only for a record that passed the checks above.
  for (DLNode* n = d && !why ? DLlist_Head(d->products) : nullptr; n && !why; n = n->next) {
    const OMAdl_Product* p = static_cast<const OMAdl_Product*>(n->data);
    if (p->compound == 0) why = "a product without compound";
    // A product with nothing to fetch would leave the download waiting for ever.
    else if (DLlist_Count(p->mediaObjects) == 0) why = "a product without media objects";
    for (DLNode* m = DLlist_Head(p->mediaObjects); m && !why; m = m->next) {
      const OMAdl_MediaObject* mo = static_cast<const OMAdl_MediaObject*>(m->data);
      // size, type and server must all be present.
      if (!mo->size[0] || !mo->type[0] || !mo->server[0])
        why = "a media object without size, type or server";
      else if (!DD_SafeObjectID(mo->objectID))
        why = "a media object whose objectID cannot name a file";
    }
  }
  if (why) {
    DL_FamilyTrace(DLT_UTIL, "DD_Validate_Check():invalid: %s\n", why);
    return -1;
  }
  return 1;
}
