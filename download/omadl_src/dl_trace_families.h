// The trace families of the download library.
#pragma once

enum {
  DLT_MAIN = 100,
  DLT_STATE = 101,
  DLT_HTTP = 102,
  DLT_HTTPCONTENT = 103,
  DLT_HTTPREQSET = 104,
  DLT_EVENT = 106,
  DLT_SCENARIO = 107,
  DLT_STORAGE = 108,
  DLT_INSTALL = 109,
  DLT_UTIL = 110,
  DLT_ZELDOWNLOADER = 111,
  DLT_SSL = 112,
  DLT_ETC = 113
};
