// The protocol's device values, from the store's utilities.
#include "qv_device.h"

#include "qvutil.h"

// Each function returns the utilities' pointer as it stands, with no check made here, so a null
// from QVUtil reaches the caller as null.
const char* QVDevice::phoneNumber() { return QVUtil::getPhoneNumber(); }
const char* QVDevice::modelCode() { return QVUtil::getModelCode(); }
const char* QVDevice::carrierName() { return QVUtil::getCarrierName(); }
const char* QVDevice::orderId() { return QVUtil::getOrderId(); }
const char* QVDevice::todayText() { return QVUtil::getTodayText(); }
const char* QVDevice::nowText() { return QVUtil::getNowText(); }
int QVDevice::age(const char* birthDate) { return QVUtil::getAge(birthDate); }
