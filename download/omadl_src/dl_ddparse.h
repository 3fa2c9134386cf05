// The download descriptor parser: an OMA Download 2.0 descriptor read into the
// descriptor record through the XML parse library, and the check that decides
// whether the result can be downloaded.
#pragma once
#include "dl_records.h"

// Loads "l000xmlscn" and resolves "parseString" on every call. 0 when the
// whole descriptor was read, -1 when the parse stopped (what was stored so far
// stays) or could not start. The record's parsed fields are cleared first, so
// nothing of an earlier descriptor stays.
int DDParsing(int session, const char* body, int length, OMAdl_Descriptor* descriptor);
// 1 valid, -1 invalid.
int DD_Validate_Check(const OMAdl_Descriptor* descriptor);
// An objectID names files: ASCII letters, digits, '_' and '-', not empty.
bool DD_SafeObjectID(const char* objectID);
// Frees the products and media objects of the record.
void DD_FreeProducts(OMAdl_Descriptor* descriptor);
