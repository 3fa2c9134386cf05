// The store protocol: message kinds, type codes, and the byte layout of every
// request and reply, the one home of these numbers.
//
// All integers are big-endian with no alignment or padding. Encodings:
//   short  2 bytes, unsigned 16-bit            int    4 bytes, 32-bit
//   digit  1 byte, the first character of the decimal form (reads: a non-digit is 0)
//   flag   1 byte, 'Y' or 'N'                  text n n bytes, zero-padded; a text of n or
//   raw n  n bytes as they are                        more characters sends its first n bytes
//   skip n n bytes ignored                            with no terminator
// Texts are CP949. Every request starts with its type (short); all but kinds 1,
// 17, 18, 20, 21 and 25 go on with the phone (text 12) and the model (text 4).
// Every reply starts with its type (the request's plus 1) and a result (short,
// 0 accepted). Kinds 0, 1, 18, 20, 21 then carry a status (short, 1000 accepted).
#pragma once
#include <cstdint>

namespace qvproto {

// ---- message kinds -------------------------------------------------------------

enum Kind : int {
  kUserStatus = 0,
  kMemberJoin = 1,
  kHomeBanners = 2,
  kGameBanners = 3,
  kCategories = 4,
  kCategoryProducts = 5,
  kDetail = 6,
  kReviews = 7,
  kProductTitle = 8,
  kSearch = 9,
  kPurchaseList = 10,
  kWishList = 11,
  kWishDelete = 12,
  kWishAdd = 13,
  kImageRequest = 14,
  kImageBatch = 15,
  kReusedList = 16,  // no class: a list message reused for another page request
  kPayment = 17,
  kRealName = 18,
  kDeviceCheck = 19,
  kGuardianAuth = 20,
  kGuardianCode = 21,
  kNoticeList = 22,
  kNotice = 23,
  kServiceInfo = 24,
  kOrder = 25,
  kScreenInfo = 26,
  kMallMenu = 27,
  kMallMain = 28,
  kMallList = 29,
  kPreviews = 30,
  kBadgeCount = 31,
  kProductReport = 32,
  kCouponList = 33,
  kKindCount = 34,
};

// Request type of each kind (the reply is one more); 0 for the kinds without a body.
constexpr uint16_t kRequestType[kKindCount] = {
    0x0100, 0x0102, 0x0210, 0x0212, 0x0214, 0x0216, 0x0340, 0x0312, 0x0304, 0x0410, 0x2512, 0x0512,
    0x0504, 0x0506, 0,      0,      0,      0x0704, 0x0900, 0x1000, 0x1110, 0x1112, 0x1210, 0x1202,
    0x1400, 0x1500, 0x1600, 0x3010, 0x3110, 0x3210, 0x0316, 0x0318, 0x4200, 0x4300};

// ---- common values ---------------------------------------------------------------

constexpr int kRequestCapacity = 1024;  // a request never grows past this
constexpr int kBufferError = -9;        // a field that does not fit, or a read past the end
constexpr int kNotAccepted = -1;
constexpr int kRefusedByStatus = -74;
constexpr int kUnknownCode = -65;  // result of a reply holding a code outside its table
constexpr int kNoImageMemory = -17;
constexpr int kStatusOk = 1000;
constexpr int kPaymentStatusBase = 3000;  // a payment code c becomes status 3000 + c

// States written by the request manager.
enum State : int { kSent = 0, kUnreadable = 1, kArrived = 2, kComplete = 3, kImageComplete = 4, kRefused = 6 };

// Widths of the fields shared by many layouts.
constexpr int kTypeWidth = 2;
constexpr int kPhoneWidth = 12;
constexpr int kModelWidth = 4;
constexpr int kPrefixSize = kTypeWidth + kPhoneWidth + kModelWidth;  // type, phone, model: the body starts at 18
constexpr int kReplyHeaderSize = 4;                                  // type, result
constexpr int kDpCodeWidth = 4;                                      // "DP" and two digits
constexpr int kCarrierWidth = 3;
constexpr int kProductIdWidth = 10;
constexpr int kOrderIdWidth = 20;
constexpr int kCodeWidth = 10;  // payment, coupon and discount codes
constexpr int kEntryFrame = 2;  // the skip byte before and after each list entry

// ---- entries of list replies (sizes include the two frame bytes) -----------------

// Standard product: image path 128, product id 10, title 50, short description
// 200, price int, rating 5, count int, digit (kind 9: digit, then count).
constexpr int kImagePathWidth = 128, kTitleWidth = 50, kShortDescWidth = 200, kRatingWidth = 5;
constexpr int kProductEntry = kEntryFrame + 128 + 10 + 50 + 200 + 4 + 5 + 4 + 1;  // 404
// Banner: image path 128, banner id 10, link digit.
constexpr int kBannerEntry = kEntryFrame + 128 + 10 + 1;  // 141
// Category (kinds 4 and 28): code 20, name 50, count int.
constexpr int kCategoryEntry = kEntryFrame + 20 + 50 + 4;  // 76
// Review (kinds 6 and 7): number int, writer 13, date 16, text 100.
constexpr int kReviewEntry = kEntryFrame + 4 + 13 + 16 + 100;  // 135
// Purchase (kind 10): image path raw 384, product id 10, title 50, skip 16,
// periods 16 + 16, price int, digit, digit, flag, type code 8, flag, skip 180.
constexpr int kPurchasePathWidth = 384, kPurchaseSkip1 = 16, kPurchaseSkip2 = 180;
constexpr int kPurchaseEntry = kEntryFrame + 384 + 10 + 50 + 16 + 16 + 16 + 4 + 1 + 1 + 1 + 8 + 1 + 180;  // 690
// Wish (kind 11): entry id 20, image path 128, product id 10, title 50, digit, price int, rating 5.
constexpr int kWishEntry = kEntryFrame + 20 + 128 + 10 + 50 + 1 + 4 + 5;  // 220
// Notice (kind 22): id 16, title 100, date 16.
constexpr int kNoticeEntry = kEntryFrame + 16 + 100 + 16;  // 134
// Service item (kind 24, seven entries without frame bytes): id 10, text 128, short text 7.
constexpr int kServiceEntries = 7;
constexpr int kServiceEntry = 10 + 128 + 7;  // 145
// Screen item (kind 26): index short, id 10, short text 7.
constexpr int kScreenEntry = kEntryFrame + 2 + 10 + 7;  // 21
// Menu (kind 27): code 8, text 200.
constexpr int kMenuEntry = kEntryFrame + 8 + 200;  // 210
// Preview (kind 30): image path 128.
constexpr int kPreviewEntry = kEntryFrame + 128;  // 130
// Coupon (kind 33): id 12, name 60, type code 10, discount code 10, amount int, dates 16 + 16.
constexpr int kCouponEntry = kEntryFrame + 12 + 60 + 10 + 10 + 4 + 16 + 16;  // 130

// ---- member and account (kinds 0, 1, 18, 19, 20, 21, 31) -------------------------

// Kind 0 reply after the status: flag, birth date text 7, member id 30, name 50, flag, user status code 8.
constexpr int kBirthDateReplyWidth = 7, kMemberIdWidth = 30, kMemberNameWidth = 50, kUserStatusWidth = 8;
// Kind 1 request: type, phone, carrier 3, model.
// Kind 18 request: type, name 30, nationality digit, identity 20, phone, member id 30, model.
constexpr int kRealNameNameWidth = 30, kIdentityTextWidth = 20;
// Kind 20 request: type, guardian name 30, identity 20, phone, guardian phone 12, [carrier 3], model.
// Kind 20 reply after the status: token raw 128, token raw 128, server text 20, server code 4.
constexpr int kGuardianNameWidth = 30, kTokenWidth = 128, kServerTextWidth = 20, kServerCodeWidth = 4;
// Kind 21 request: type, phone, code 6, model, name 30, identity 20, guardian phone 12,
// carrier 3, tokens 128 + 128, server text 20, server code 4.
constexpr int kGuardianCodeWidth = 6;

// ---- product (kinds 6, 7, 8, 12, 13, 30, 32) ----------------------------------------

// Kind 6 reply: id 10, path 128, title 50, content size int, description 4000,
// date 16, code 13, price int, rating 5, count int, review total int, review page
// int, reviews int, digit, digit, extra text 20, type code 8, long text 4000,
// value int, reviews.
constexpr int kLongTextWidth = 4000, kDateWidth = 16, kCode13Width = 13, kTypeCodeWidth = 8;
// Kind 8 reply: title 50, short, int.

// ---- purchase and payment (kinds 17, 25, 33) -------------------------------------------

// Kind 17 request, in order: type, order id 20, method code 10, phone, model,
// product id 10, [title 50], amount int, [name 50, second name 50], date 16,
// time 16, [card 16, expiry short, expiry short, "00", '0', identity 13,
// password 2, service id 30, carrier 3, identity 13], {method 2: member id 30},
// coupon block 37, trailer 5. Bracketed fields are left out for method 2.
constexpr int kCardWidth = 16, kCardPasswordWidth = 2, kIdentityNumberWidth = 13, kServiceIdWidth = 30;
constexpr int kCouponBlock = 1 + 12 + 4 + 10 + 10;  // flag, id, amount, type code, discount code
constexpr int kPaymentTrailer = 5;                  // "N" and four zero bytes
constexpr const char* kServiceId = "MRX_ZEL";
// Kind 17 reply: payment code short; when 0: order id 20, then (not method 2) texts 40, 40, 20.
constexpr int kResultTextWidth = 40, kThirdResultTextWidth = 20;
// Kind 25 request: type, model, "REQ", "SHOPCL" 6, member id 30, phone, product id 10,
// date 16, time 16, order id 20. Reply: order id 20, skip 12, product id 10.
constexpr int kOrderReplySkip = 12;

// ---- code tables ------------------------------------------------------------------------

// Payment method 0..3 as its code.
constexpr const char* kPaymentMethodCodes[4] = {"OR000602", "OR000601", "OR000605", "OR000606"};
constexpr const char* kCouponTypeCodes[2] = {"OR002301", "OR002302"};
constexpr const char* kDiscountCodes[5] = {"OR002501", "OR002502", "OR002503", "OR002504", "OR002505"};
constexpr const char* kContentTypeCodes[6] = {"PD000601", "PD000602", "PD000603",
                                              "PD000604", "PD000605", "PD000606"};
constexpr const char* kUserStatusCodes[3] = {"US000501", "US000502", "US000503"};
constexpr const char* kCarrierCodes[3] = {"MRX", "KTF", "LGT"};
constexpr const char* kScreenSizeCodes[5] = {"176X220", "240X320", "240X400", "480X640", "480X800"};
constexpr int kScreenSizeCompared = 7, kScreenSizeWidth = 20;
constexpr const char* kFlagOnCode = "PD005201";  // kinds 24 and 26
constexpr const char* kScreenContentCodes[3] = {"PD005604", "PD005605", "PD005606"};  // kind 26: 1..3

}  // namespace qvproto
