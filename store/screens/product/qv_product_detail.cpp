#include "qv_product_detail.h"

QVProductDetail::QVProductDetail() = default;
QVProductDetail::~QVProductDetail() = default;

void QVProductDetail::onDownloadEvent(int, int) {}
