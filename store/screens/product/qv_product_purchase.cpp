// The product screen's purchase and download flow: buy, download and wish, the provisioning and payment checks,
// the order notice, the product report, the hand-over to the downloader program and the result popups.
#include "qv_product_detail.h"

unsigned char g_purchaseOutcomePending = 0;
unsigned char g_purchaseCompleted = 0;
unsigned char g_purchaseCancelled = 0;

bool QVProductDetail::handleKey(TEvent* event) { return QVSearchBarPage::handleKey(event); }
void QVProductDetail::onBadgeCount(int event, int word) { QVCommonPage::onBadgeCount(event, word); }
void QVProductDetail::onDownloadEvent(int code, int requestKind) { m_downloaderMode = requestKind; (void)code; }
void QVProductDetail::buy() {}
void QVProductDetail::download() {}
void QVProductDetail::addToWishList() {}
void QVProductDetail::requestDownload() {}
void QVProductDetail::requestProductReport() {}
void QVProductDetail::requestFreePayment() {}
void QVProductDetail::requestOrderNotice() {}
void QVProductDetail::decidePurchase() {}
void QVProductDetail::continuePendingPurchase() {}
void QVProductDetail::prepareAdultVerification() {}
void QVProductDetail::showPurchaseResults() {}
void QVProductDetail::startWait() {}
bool QVProductDetail::onPurchaseReply(int, QVMessage*) { return false; }
bool QVProductDetail::onPurchasePopup(int, int) { return false; }
bool QVProductDetail::isDownloaderInstalled() const { return true; }
bool QVProductDetail::checkCellularSize() { return false; }
