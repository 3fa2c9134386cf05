// The download descriptor parser: an OMA Download 2.0 descriptor read into the
// descriptor record through the XML parse library, and the check that decides
// whether the result can be downloaded.
#pragma once
#include "dl_records.h"

// The bounds of one descriptor. Real descriptors are a few kilobytes with one
// product and one media object; each record takes kilobytes of its own, so a
// body or a record count beyond these is refused rather than read.
constexpr int kDDBodyLimit = 64 * 1024;
constexpr int kDDMaxProducts = 8;
constexpr int kDDMaxMediaObjects = 16;  // over all products
// DDParsing's answer for a descriptor beyond the bounds.
constexpr int kDDTooLarge = -2;

// Loads "l000xmlscn" and resolves "parseString" on every call. 0 when the
// whole descriptor was read, -1 when the parse stopped (what was stored so far
// stays) or could not start, kDDTooLarge for a body over kDDBodyLimit (not
// read) or a descriptor with more products or media objects than the bounds
// (the parse stops at the first one too many). The record's parsed fields are
// cleared first, so nothing of an earlier descriptor stays.
int DDParsing(int session, const char* body, int length, OMAdl_Descriptor* descriptor);
// 1 valid, -1 invalid.
int DD_Validate_Check(const OMAdl_Descriptor* descriptor);
// An objectID names files: ASCII letters, digits, '_' and '-', not empty.
bool DD_SafeObjectID(const char* objectID);
// Frees the products and media objects of the record.
void DD_FreeProducts(OMAdl_Descriptor* descriptor);
