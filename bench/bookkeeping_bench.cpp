// One million posting lines through the exported routines of the built
// library (loaded by path, as the host does), against the same bytes written
// with one plain buffered write.
#include <benchmark/benchmark.h>

#include "bench/ExportLibrary.h"

#include <dlfcn.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/MolnvardeTornsund.h"
#include "platform/os/FileSystem.h"
#include "platform/rtl/DateUtils.h"

namespace {

using namespace mirvano;

// Each timed run writes this many posting lines. The amounts and texts cycle, so the file's size
// is the same on every run.
constexpr int kPostings = 1000000;

using namespace mirvano::bench;

// ExportDay writes a file for 15 November 2026, and the benchmarks below read back the file of
// this name to learn its size and contents.
std::string ExportFileName() {
  return Folder() + "/20261115 Bookkeeping export from Mirvano to Molnvarde Tornsund.TXT";
}

// Stores s as a length byte followed by its bytes, with no terminator. The field at offset must
// have room for 1 + s.size() bytes.
void PutString(std::uint8_t* r, std::size_t offset, const std::string& s) {
  r[offset] = static_cast<std::uint8_t>(s.size());
  std::memcpy(r + offset + 1, s.data(), s.size());
}

// Returns the process's peak resident size, which is in kilobytes on Linux. The peak never falls,
// so the difference between two readings shows only growth.
long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Writes the day's file through the routines; answers the growth of the
// process's peak memory while the postings were written.
long ExportDay() {
  const TLibrary& lib = Library();
  // The names are resolved once per process, and later calls to ExportDay and the other benchmarks
  // reuse them.
  static const auto set = lib.Routine<TSetRoutine>("SetBookKeepingVars");
  static const auto open = lib.Routine<TRecordRoutine>("OpenBookKeepingFile");
  static const auto header = lib.Routine<TRecordRoutine>("WriteBookKeepingHeader");
  static const auto line = lib.Routine<TRecordRoutine>("WriteBookKeepingLine");
  static const auto footer = lib.Routine<TReferenceRoutine>("WriteBookKeepingFooter");
  static const auto close = lib.Routine<TRecordRoutine>("CloseBookKeepingFile");
  // The record starts zero-filled, and every field is placed at its offset from BookKeepingVars.
  std::vector<std::uint8_t> record(BookKeepingVars::Size, 0);
  std::uint8_t* vars = record.data();
  PutString(vars, BookKeepingVars::ExportFolder, Folder());
  // The date is stored as the 8 bytes of the double that EncodeDate returns.
  const double date = EncodeDate(2026, 11, 15);
  std::memcpy(vars + BookKeepingVars::ExportDate, &date, 8);
  set(&vars, 0);
  // The routines are called in the order set, open, header, lines, footer, close. Every posting
  // below reuses the same record.
  open(vars);
  header(vars);
  const char* const texts[] = {"Logi enkelrum", "Logi dubbelrum", "Frukost", "M\xE5ltider, kv\xE4ll"};
  const char* const accounts[] = {"3011600", "3012600", "3040620", "3050600"};
  const long before = MaxRssKb();
  // i & 3 cycles through the four accounts and texts; i = 5, for example, takes index 1.
  for (int i = 0; i < kPostings; ++i) {
    PutString(vars, BookKeepingVars::PostingAccount, accounts[i & 3]);
    PutString(vars, BookKeepingVars::PostingText, texts[i & 3]);
    PutString(vars, BookKeepingVars::PostingCostCentre, "12101");
    // The amount runs from -1,000 × 10050 = -10,050,000 at i = 0 up to 999 × 10050 = 10,039,950 at
    // i = 1999, and then repeats.
    const std::int64_t amount = (i % 2000 - 1000) * 10050LL;
    std::memcpy(vars + BookKeepingVars::PostingAmount, &amount, 8);
    // If any line does not answer 1, the process stops, because a partial file would make the byte
    // counts meaningless.
    if (line(vars) != 1) std::abort();
  }
  // The growth is read before the footer and close, so it covers only the posting loop.
  const long growth = MaxRssKb() - before;
  const std::int64_t total = 1;
  std::memcpy(vars + BookKeepingVars::ExportTotal, &total, 8);
  footer(&vars);
  close(vars);
  return growth;
}

void BM_ExportedRoutines(benchmark::State& state) {
  long growth = 0;
  // The reported growth is the largest of the five runs.
  for (auto _ : state) growth = std::max(growth, ExportDay());
  state.counters["lines"] = kPostings;
  state.counters["peak_memory_growth_kB"] = static_cast<double>(growth);
  // The file is opened at its end, so tellg gives its size in bytes.
  std::ifstream in(ExportFileName(), std::ios::binary | std::ios::ate);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(in.tellg()));
}
BENCHMARK(BM_ExportedRoutines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainBufferedWrite(benchmark::State& state) {
  // One untimed export makes the file whose bytes are then written back in a single call.
  ExportDay();
  std::ifstream in(ExportFileName(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string name = Folder() + "/plain.TXT";
  for (auto _ : state) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  state.counters["lines"] = kPostings;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainBufferedWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor that the record's file state sets: the same bytes handed to the
// system in pieces the size of the buffer that the 730-byte area leaves
// beside this file's name.
void BM_PlainWritesOfRecordBufferSize(benchmark::State& state) {
  ExportDay();
  std::ifstream in(ExportFileName(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string name = Folder() + "/chunks.TXT";
  // The chunk size is the file state's size minus 24 minus the length of the name. For example,
  // with 730 bytes and a 90-character name the chunk is 616 bytes.
  const std::size_t chunk = kFileStateSize - 24 - ExportFileName().size();
  for (auto _ : state) {
    const THandle h = FileCreate(name);
    // min shortens the last chunk. A 1,000-byte file with 616-byte chunks, for example, is written
    // as 616 and then 384 bytes.
    for (std::size_t pos = 0; pos < bytes.size(); pos += chunk)
      FileWriteAll(h, bytes.data() + pos, std::min(chunk, bytes.size() - pos));
    FileClose(h);
  }
  state.counters["chunk_bytes"] = static_cast<double>(chunk);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainWritesOfRecordBufferSize)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Supplies main, which runs all three registered benchmarks in one process that shares ExportDay's
// resolved routines.
BENCHMARK_MAIN();
