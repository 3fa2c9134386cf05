// Replies of every message kind under libFuzzer: the first byte picks the kind,
// the rest is the reply. Each message is then written again, so what a reply
// left in it goes through the request writers too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "qv_messages.h"

namespace {

// What the screens give some kinds before a reply: a menu, a consent, image items.
void prepare(QVMessage* m, QVMenuInfo* menu, QVParentAgreeInfo* consent) {
  switch (m->kind) {
    case qvproto::kMallMain: static_cast<QVMallMainMessage*>(m)->setMenu(menu); break;
    case qvproto::kMallList: static_cast<QVMallListMessage*>(m)->setMenu(menu); break;
    case qvproto::kGuardianCode: static_cast<QVGuardianCodeMessage*>(m)->setConsent(consent); break;
    case qvproto::kImageRequest:
    case qvproto::kImageBatch: {
      QVBannerInfo banner("http://img/b.png", "B1", 0);
      auto* images = static_cast<QVImageMessage*>(m);
      images->addItem(&banner);
      images->addItem(&banner);
      images->setPageCount(1);
      break;
    }
    default: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static QVMemberInfo member;
  QVMessage::setMemberRecord(&member);
  std::unique_ptr<QVMessage> m(QVMessageFactory::create(data[0] % qvproto::kKindCount));
  if (!m) return 0;
  QVMenuInfo menu;
  strcpy(menu.code, "MENU0001");
  QVParentAgreeInfo consent;
  prepare(m.get(), &menu, &consent);
  QVReadBuffer reply(data + 1, static_cast<int>(size - 1));
  m->readReply(&reply);
  if (m->kind == qvproto::kImageBatch) {
    auto* item = m->getItemList()->at<QVImageItem>(1);
    if (item) item->getImage();
  }
  m->state = qvproto::kComplete;
  (void)m->isIncomplete();
  QVWriteBuffer request;
  m->writeRequest(&request);
  m->reset();
  return 0;
}
