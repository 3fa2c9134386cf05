// A library the tests load by its handset name.
extern "C" int hs_test_answer(int x) { return x * 3 + 1; }
