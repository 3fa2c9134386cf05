// The resource base: every operation answers as a resource with nothing open.
#include "resource_impl.h"

bool ResourceImpl::Open(const WCHAR*, int) { return true; }
bool ResourceImpl::OpenA(const char*, int, int) { return true; }
int ResourceImpl::Read(void*, uint32_t) { return -1; }
int ResourceImpl::ReadAt(void*, uint32_t, uint32_t) { return -1; }
int ResourceImpl::Seek(int32_t, int) { return -1; }
