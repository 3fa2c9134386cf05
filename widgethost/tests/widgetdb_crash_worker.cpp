// Creates, fills, changes and deletes widget databases in an endless loop, so that a test can
// kill it at random moments. argv[1]: the random seed; argv[2]: a descriptor that gets one byte
// once the layer has started. With argv[3] "pool" it only creates databases, one after another
// (each a pool write), and writes each one's name and a newline to the descriptor once its
// creation has returned. With argv[3] "flush" it keeps one load-all database of many records,
// rewrites every record with the round's letter and flushes, over and over, writing a byte to the
// descriptor after each flush has returned.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "widgetdb.h"

int main(int argc, char** argv) {
  std::srand(argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1u);
  if (widgetdb_init() != 0) return 1;
  if (argc > 2 && write(std::atoi(argv[2]), "r", 1) != 1) return 1;
  const int32_t sizes[] = {8, 16};
  if (argc > 3 && std::string(argv[3]) == "pool") {
    for (unsigned i = 0;; ++i) {
      std::string name = "p" + std::to_string(i), line = name + "\n";
      if (widgetdb_exists(name.c_str())) continue;  // made in an earlier run
      if (widgetdb_create(name.c_str(), 2, sizes, i % 2 ? "w1" : nullptr) != 0) return 3;
      if (write(std::atoi(argv[2]), line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
    }
  }
  if (argc > 3 && std::string(argv[3]) == "flush") {
    const int32_t wide[] = {29, 30};  // 63-byte slots: records cross the file's pages
    constexpr int kRecords = 3000;
    if (!widgetdb_exists("f") && widgetdb_create("f", 2, wide, nullptr) != 0) return 3;
    int h = openWidgetDatabase("f", 1, 0);
    if (h < 0) return 2;
    char record[59];
    for (int count = widgetdb_get_record_count(h); count < kRecords; ++count)
      if (widgetdb_insert_record(h, std::memset(record, 'a', sizeof record), sizeof record) < 0) return 4;
    if (widgetdb_flush(h) != 0) return 5;
    for (unsigned round = 1;; ++round) {
      std::memset(record, 'a' + static_cast<int>(round % 26), sizeof record);
      for (int id = 1; id <= kRecords; ++id)
        if (widgetdb_update_record(h, id, record, sizeof record) != 0) return 6;
      if (widgetdb_flush(h) != 0) return 5;
      if (write(std::atoi(argv[2]), "f", 1) != 1) return 1;
    }
  }
  for (unsigned round = 0;; ++round) {
    std::string name = "c" + std::to_string(std::rand() % 4);
    if (!widgetdb_exists(name.c_str())) widgetdb_create(name.c_str(), 2, sizes, std::rand() % 2 ? "w1" : nullptr);
    int h = openWidgetDatabase(name.c_str(), std::rand() % 2, 0);
    if (h < 0) return 2;
    char record[24];
    for (int i = 0, n = 1 + std::rand() % 8; i < n; ++i) {
      for (char& c : record) c = static_cast<char>('a' + std::rand() % 26);
      widgetdb_insert_record(h, record, sizeof record);
    }
    int count = widgetdb_get_record_count(h);
    if (count > 0) {
      widgetdb_update_record(h, 1 + std::rand() % count, record, sizeof record);
      widgetdb_delete_record(h, 1 + std::rand() % count);
    }
    if (std::rand() % 5 == 0) widgetdb_delete_all_records(h);
    widgetdb_close(h);
    if (std::rand() % 3 == 0) widgetdb_remove(name.c_str());
  }
}
