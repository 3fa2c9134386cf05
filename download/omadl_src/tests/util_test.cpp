// Containers, strings, URL split and files of the library.
#include <cstring>
#include <string>

#include "core_fixture.h"
#include "dl_url.h"
#include "varn_fs.h"

namespace {

using omadl_test::OmadlCore;

TEST_F(OmadlCore, ListsKeepCountHeadAndTailTogether) {
  DLList* list = DLlist_Create();
  int a = 1, b = 2, c = 3;
  DLlist_Append(list, &a);
  // Removing the only element must empty the count, the head and the tail together, so a later
  // append starts from a clean list.
  EXPECT_EQ(DLlist_RemoveTail(list, false), &a);  // the only element
  EXPECT_EQ(DLlist_Count(list), 0);
  EXPECT_EQ(list->head, nullptr);
  EXPECT_EQ(list->tail, nullptr);
  EXPECT_EQ(DLlist_TailData(list), nullptr);

  DLlist_Append(list, &a);
  DLlist_Append(list, &b);
  DLlist_Append(list, &c);
  // Indexes are zero-based: with three elements only 0 to 2 are valid, so 3 and -1 both give null.
  EXPECT_EQ(DLlist_DataAt(list, 2), &c);
  EXPECT_EQ(DLlist_DataAt(list, 3), nullptr);
  EXPECT_EQ(DLlist_DataAt(list, -1), nullptr);
  // b sits at index 1, and removing it gives 1; the same pointer a second time is no longer found
  // and gives -1.
  EXPECT_EQ(DLlist_RemoveData(list, &b, false), 1);
  EXPECT_EQ(DLlist_RemoveData(list, &b, false), -1);
  // DLlist_Next returns the data of the node it is given and moves the caller's node pointer on,
  // leaving it null after the last element.
  DLNode* node = DLlist_Head(list);
  EXPECT_EQ(DLlist_Next(&node), &a);
  EXPECT_EQ(DLlist_Next(&node), &c);
  EXPECT_EQ(node, nullptr);
  // With a and c left, removing the head leaves one node that is both head and tail.
  EXPECT_EQ(DLlist_RemoveHead(list, false), &a);
  EXPECT_EQ(list->head, list->tail);
  // Free takes the list's address so that it can null the caller's pointer.
  DLlist_Free(&list, false);
  EXPECT_EQ(list, nullptr);
}

TEST_F(OmadlCore, RequestStreamTakesInChunksAndTakesBackWhatWasNotSent) {
  DLList* stream = DLlist_Create();
  std::string text(3000, 'a'), body(100, 'b');
  // The text cycles through the alphabet so that substrings taken at any offset can be checked
  // against the chunk's content.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(DLstream_AddChunk(stream, text.data(), static_cast<int>(text.size()), true, true), 1);
  ASSERT_EQ(DLstream_AddChunk(stream, body.data(), static_cast<int>(body.size()), false, false), 1);
  // The total counts both chunks: 3000 + 100 = 3100.
  EXPECT_EQ(DLstream_Total(stream), 3100);

  char out[2024];
  // The first take fills all 2024 bytes from the first chunk; giving back 10 moves the taken count
  // back to 2014.
  EXPECT_EQ(DLstream_Take(stream, out, 2024), 2024);
  DLstream_GiveBack(stream, 10);
  EXPECT_EQ(DLstream_Taken(stream), 2014);
  // 3100 - 2014 = 1086 bytes remain: the last 986 of the first chunk (3000 - 2014), then the whole
  // 100-byte body.
  EXPECT_EQ(DLstream_Take(stream, out, 2024), 1086);  // across the chunk boundary
  EXPECT_EQ(std::string(out, 986), text.substr(2014));
  EXPECT_EQ(std::string(out + 986, 100), body);
  // Giving back across the boundary reaches into the first chunk.
  DLstream_GiveBack(stream, 150);
  // All 3100 bytes were taken, so giving back 150 makes the next take start at 2950: 50 bytes of
  // the first chunk, then the body.
  EXPECT_EQ(DLstream_Take(stream, out, 2024), 150);
  EXPECT_EQ(std::string(out, 50), text.substr(2950));
  DLstream_Free(&stream);
  EXPECT_EQ(stream, nullptr);
}

TEST_F(OmadlCore, ResponseBufferGrowsToTheAppendPlusTwiceItsCapacity) {
  DLBuffer* b = DLbuf_Create(16384);
  std::string first(16300, 'x'), more(100, 'y');
  EXPECT_EQ(DLbuf_Append(b, first.data(), 16300), 16300);
  EXPECT_EQ(b->capacity, 16384);
  // 16300 bytes fit in 16384, but 100 more need 16400, so the buffer grows to the append plus
  // twice the old capacity: 100 + 2 * 16384 = 32868.
  EXPECT_EQ(DLbuf_Append(b, more.data(), 100), 100);
  EXPECT_EQ(b->capacity, 32868);
  // Bytes 16290 to 16309 straddle the old end, showing that the old content survived the growth
  // and the append follows it directly.
  EXPECT_EQ(std::string(b->data + 16290, 20), std::string(10, 'x') + std::string(10, 'y'));

  EXPECT_EQ(DLbuf_Append(b, "\r\n\r\nbody", 8), 8);
  // The separator starts right after the 16400 bytes already held; a search from 16401 begins past
  // its start and finds nothing.
  EXPECT_EQ(DLbuf_Find(b, 0, "\r\n\r\n", 4), 16400);
  EXPECT_EQ(DLbuf_Find(b, 16401, "\r\n\r\n", 4), -1);
  // Skipping 16404 bytes passes the text and the separator, so only the 4 bytes of "body" are
  // left; after that a read gives 0 and skipping even 1 byte gives -1.
  EXPECT_EQ(DLbuf_Skip(b, 16404), 1);
  char out[8];
  EXPECT_EQ(DLbuf_Read(b, out, 8), 4);
  EXPECT_EQ(std::string(out, 4), "body");
  EXPECT_EQ(DLbuf_Read(b, out, 8), 0);
  EXPECT_EQ(DLbuf_Skip(b, 1), -1);
  DLbuf_Free(&b);
}

TEST_F(OmadlCore, StringAndHeaderHelpers) {
  // The part after the last "/" comes back as a new string that the caller frees with DLport_Free;
  // an empty input gives null.
  char* last = DLstr_LastPart("http://h/a/b/file.cab", "/");
  EXPECT_STREQ(last, "file.cab");
  DLport_Free(last);
  EXPECT_EQ(DLstr_LastPart("", "/"), nullptr);
  EXPECT_TRUE(DLstr_SameIgnoreCase("Content-Length", "content-LENGTH"));
  EXPECT_FALSE(DLstr_SameIgnoreCase("Content-Length", "Content-Lengt"));
  // The "\r\n" starts at 4, and the call returns 6, the position just past it.
  EXPECT_EQ(DLstr_Find("a: b\r\nc", 0, "\r\n", true), 6);
  char out[4];
  // "key" is copied into the 4-byte out and the result is 4, one past the ":" at 3; "longkey"
  // cannot fit in 4 bytes, and an end of 2 stops before the ":" is reached.
  EXPECT_EQ(DLstr_CopyUpTo("key:value", 0, 9, out, sizeof out, ":", true), 4);
  EXPECT_STREQ(out, "key");
  EXPECT_EQ(DLstr_CopyUpTo("longkey:value", 0, 13, out, sizeof out, ":", false), -1);  // does not fit
  EXPECT_EQ(DLstr_CopyUpTo("key:value", 0, 2, out, sizeof out, ":", false), -1);       // beyond the end
  // Space, tab, CR and LF are all passed over, giving 4, the index of "x".
  EXPECT_EQ(DLstr_SkipBlanks(" \t\r\nx", 0), 4);

  DLList* headers = DLlist_Create();
  // A 128-character name is refused with -9, and lookups and updates ignore the case of the name.
  EXPECT_EQ(DLhdr_Add(headers, "Accept", "a"), 1);
  EXPECT_EQ(DLhdr_Add(headers, std::string(128, 'n').c_str(), "v"), -9);
  EXPECT_STREQ(DLhdr_Value(headers, "ACCEPT"), "a");
  EXPECT_EQ(DLhdr_SetValue(headers, "accept", "b"), 1);
  EXPECT_STREQ(DLhdr_Value(headers, "Accept"), "b");
  // SetValue changes only a header that already exists: "Range" was never added, so it gives -1.
  EXPECT_EQ(DLhdr_SetValue(headers, "Range", "0-1"), -1);
  DLlist_Free(&headers, true);
}

TEST_F(OmadlCore, UrlSplitGivesHostPortPathOrNothing) {
  struct Case {
    std::string url;
    int result;
    const char* host;
    int port;
    const char* path;
    const char* hostHeader;
  } cases[] = {
      {"http://dl.example.com/dd/1.dd?x=1", 1, "dl.example.com", 80, "/dd/1.dd?x=1", "dl.example.com"},
      {"http://10.0.0.1:8080/a", 1, "10.0.0.1", 8080, "/a", "10.0.0.1:8080"},
      {"https://secure.example.com/a", 1, "secure.example.com", 443, "/a", "secure.example.com"},
      {"https://secure.example.com:8443/a", 1, "secure.example.com", 8443, "/a", "secure.example.com:8443"},
      {"http://host.example.com", 0, "", 0, "", nullptr},  // no "/" after the authority
      {"ftp://host/a", 0, "", 0, "", nullptr},
      {"http://host:http/a", -9, "", 0, "", nullptr},
      {"http://host:70000/a", -9, "", 0, "", nullptr},
      {"http://host/" + std::string(2047, 'p'), -9, "", 0, "", nullptr},  // path of 2048
      {"http://" + std::string(128, 'h') + "/a", -9, "", 0, "", nullptr},
  };
  // Each case starts from a zero-filled request with a fresh header list, so a failed split must
  // leave host, port and path empty and add no "Host" header.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.url.substr(0, 40));
    OMAdl_Request request{};
    request.headers = DLlist_Create();
    // The "Host" header carries a port only when the URL names one: 8080 and 8443 appear in it,
    // while the default 80 and 443 do not.
    EXPECT_EQ(DL_SplitURL(&request, k.url.c_str()), k.result);
    EXPECT_STREQ(request.host, k.host);
    EXPECT_EQ(request.port, k.port);
    EXPECT_STREQ(request.path, k.path);
    EXPECT_EQ(request.pathLength, static_cast<int>(std::strlen(k.path)));
    const char* host = DLhdr_Value(request.headers, "Host");
    if (k.hostHeader) {
      EXPECT_STREQ(host, k.hostHeader);
    } else {
      EXPECT_EQ(host, nullptr);
    }
    DLlist_Free(&request.headers, true);
  }
  // The longest path that fits.
  OMAdl_Request request{};
  request.headers = DLlist_Create();
  // "/" plus 2046 characters makes a 2047-character path, which is accepted; the table's
  // 2048-character path gives -9.
  EXPECT_EQ(DL_SplitURL(&request, ("http://h/" + std::string(2046, 'p')).c_str()), 1);
  EXPECT_EQ(request.pathLength, 2047);
  // A second split replaces the "Host" rather than adding another.
  EXPECT_EQ(DL_SplitURL(&request, "http://other:81/b"), 1);
  // The list still holds exactly one header after the second split.
  EXPECT_EQ(DLlist_Count(request.headers), 1);
  EXPECT_STREQ(DLhdr_Value(request.headers, "Host"), "other:81");
  DLlist_Free(&request.headers, true);
}

TEST_F(OmadlCore, FilesAreSavedLoadedAndRemovedThroughThePlatform) {
  const char* name = "/shared/omadl_file.bin";
  TFS_Remove(name);
  EXPECT_EQ(DLsm_SaveFile(name, "ab", "abc", 3), 1);  // "ab" creates the missing file
  EXPECT_EQ(DLsm_SaveFile(name, "ab", "de", 2), 1);
  char buffer[16] = {};
  // The two appends leave 5 bytes; a load reads no more than the size it is given, so a size of 2
  // returns 2.
  EXPECT_EQ(DLsm_LoadFile(name, "rb", buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(DLsm_LoadFile(name, "rb", buffer, 2), 2);
  // "wb" truncates, so only the single byte "z" remains.
  EXPECT_EQ(DLsm_SaveFile(name, "wb", "z", 1), 1);
  EXPECT_EQ(DLsm_LoadFile(name, "rb", buffer, sizeof buffer), 1);
  EXPECT_EQ(DLsm_RemoveFile(name), 1);
  // Removing a file that is already gone gives -1, and so do loading it and saving into a folder
  // that does not exist.
  EXPECT_EQ(DLsm_RemoveFile(name), -1);
  EXPECT_EQ(DLsm_LoadFile(name, "rb", buffer, sizeof buffer), -1);
  EXPECT_EQ(DLsm_SaveFile("/shared/no/such/folder/f", "wb", "z", 1), -1);
}

}  // namespace
