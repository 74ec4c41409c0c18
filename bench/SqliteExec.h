// Plain SQLite statements for the benchmarks' own set-up and baselines.
#pragma once

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace mirvano::bench {

// Runs the statements of ASql on ADb; a failure throws std::runtime_error
// with SQLite's message.
inline void Exec(sqlite3* ADb, const std::string& ASql) {
  char* error = nullptr;
  if (sqlite3_exec(ADb, ASql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

}  // namespace mirvano::bench
