// A library that is no filter library: it lacks CreateMvxFilter.
extern "C" __attribute__((visibility("default"))) int MvxTestNotAFilter() { return 0; }
