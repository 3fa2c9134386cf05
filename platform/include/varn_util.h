/* Text conversions, numeric and formatting helpers, and the time of the platform library. */
#ifndef VARN_UTIL_H
#define VARN_UTIL_H

#include "varn_types.h"

VARN_BEGIN_DECLS

int TUTL_Utf8StrLen(const char* text);
int TUTL_Utf8StrnCpy(char* destination, const char* source, int count);
/* Sizes count the characters, units or bytes of text; the destination also
   holds the terminating zero behind them. */
int TUTL_ConvertLocalCodeToUniCode(const char* text, int length, TWCHAR* destination, int size);
int TUTL_ConvertUniCodeToLocalCode(const TWCHAR* text, int length, char* destination, int size);
int TUTL_ConvertUTF8ToUCS2(const char* text, int length, TWCHAR* destination, int size);
int TUTL_ConvertUCS2ToUTF8(const TWCHAR* text, int length, char* destination, int size);

double TRoundf(double x);
double TInvsqrtf(double x);
int TSnprintf(char* destination, int size, const char* format, ...);
int TSprintf(char* destination, const char* format, ...);
/* Tenths of a second since 1 January 1970 (UTC). */
int64_t TGetTime(void);

VARN_END_DECLS

#endif
