/* The upgrade check on the wire: the 21-byte request the upgrader POSTs and
   the answer it reads, with every offset in one place, and the answer record
   the program keeps until it ends. Numbers travel most significant byte first. */
#ifndef UPGRADE_RECORD_H
#define UPGRADE_RECORD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* UpgradeCheckRequest: command, subscriber number, vendor and model code,
   edition, CR LF. Built in a zero-filled block one byte longer. */
enum {
  UPG_REQ_COMMAND = 0, /* 2 bytes: UPG_CMD_CHECK */
  UPG_REQ_MIN = 2,     /* the subscriber number, zero-padded */
  UPG_REQ_MIN_SIZE = 12,
  UPG_REQ_MODEL = UPG_REQ_MIN + UPG_REQ_MIN_SIZE, /* the first 4 bytes of vendor and model */
  UPG_REQ_MODEL_SIZE = 4,
  UPG_REQ_EDITION = UPG_REQ_MODEL + UPG_REQ_MODEL_SIZE, /* '0' full, '1' lite */
  UPG_REQ_CR = UPG_REQ_EDITION + 1,
  UPG_REQ_LF = UPG_REQ_CR + 1,
  UPG_REQ_SIZE = UPG_REQ_LF + 1, /* 21 */
  UPG_REQ_BLOCK = UPG_REQ_SIZE + 1
};

/* UpgradeCheckResponse: a header, then the items; only the first item is read. */
enum {
  UPG_ANS_COMMAND = 0, /* 2 bytes */
  UPG_ANS_RESULT = 2,  /* 2 bytes, 0 success */
  UPG_ANS_HEADER = 4,  /* command and result */
  UPG_ANS_CODE1 = 4,   /* 10 bytes, not used */
  UPG_ANS_TEXT = UPG_ANS_CODE1 + 10,   /* 20 bytes, not used */
  UPG_ANS_CODE2 = UPG_ANS_TEXT + 20,   /* 10 bytes, not used */
  UPG_ANS_ITEMS = UPG_ANS_CODE2 + 10,  /* 2 bytes, not used */
  UPG_ANS_ITEM = UPG_ANS_ITEMS + 2,    /* the first item: a byte and a number, not used */
  UPG_ANS_PRODUCT = UPG_ANS_ITEM + 3,  /* product id of the newest store package */
  UPG_ANS_PRODUCT_SIZE = 10,
  UPG_ANS_VERSION = UPG_ANS_PRODUCT + UPG_ANS_PRODUCT_SIZE, /* its version text */
  UPG_ANS_VERSION_SIZE = 7,
  UPG_ANS_SIZE = UPG_ANS_VERSION + UPG_ANS_VERSION_SIZE + 1 /* 67, with the item's last byte */
};

#define UPG_CMD_CHECK 0x1600
#define UPG_CMD_ANSWER 0x1601
#define UPG_CMD_ANSWER_2 0x2601

/* What the upgrader keeps of the answer; texts are NUL-terminated. */
typedef struct UpgradeAnswer {
  uint16_t command;
  uint16_t result;
  char product[UPG_ANS_PRODUCT_SIZE + 1];
  char version[UPG_ANS_VERSION_SIZE + 1];
  uint8_t complete; /* the body held every field (UPG_ANS_SIZE bytes or more) */
} UpgradeAnswer;

/* The answer of the last check; lives until the program ends. */
extern UpgradeAnswer g_tUpgradeAnswer;

/* The two bytes of a 16-bit value swapped: the big-endian numbers of the wire. */
uint16_t Util_Swap16(uint16_t value);

/* Copies the answer's fields from `body` (`length` bytes, read no further)
   into `answer` (zeroed first). 1: a newer version is offered; 0: no version
   offered, or the body too short to hold one; -1: the offered version is not
   newer than the installed one. */
int porting_ResponseData(UpgradeAnswer* answer, const char* body, int length);

/* 1 when `version` should be offered over the installed store version
   (none installed: 1), else -1. */
int compareVersion(const char* productId, const char* version);

#ifdef __cplusplus
}
#endif

#endif
