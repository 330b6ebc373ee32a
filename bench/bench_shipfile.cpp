// Open (recognise + read everything) and save (write every field and site, read them back)
// of ship data files.
#include <benchmark/benchmark.h>

#include "platform/binary_file.h"
#include "shipdata/ship_entry.h"
#include "shipdata/ship_file.h"
#include "support/ship_fixture.h"

namespace {

const shipdata::ReleaseInfo& release12() {
  return *shipdata::releaseByCode("1.2");
}

void BM_OpenShipFile(benchmark::State& state) {
  testsupport::TempDir dir;
  auto path = dir.write("GAME.OVL", testsupport::makeShipFile(release12(), 1));
  for (auto _ : state) {
    auto res = shipdata::readShipFile(path);
    if (!res.ok()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(res);
  }
}
BENCHMARK(BM_OpenShipFile);

void BM_SaveShipFile(benchmark::State& state) {
  testsupport::TempDir dir;
  auto path = dir.write("GAME.OVL", testsupport::makeShipFile(release12(), 2));
  auto res = shipdata::readShipFile(path);
  if (!res.ok()) {
    state.SkipWithError("read failed");
    return;
  }
  for (auto _ : state) {
    auto w = shipdata::writeShipFile(path, res.data);  // includes the fsync before close
    if (!w.ok()) state.SkipWithError("write failed");
  }
}
BENCHMARK(BM_SaveShipFile)->Unit(benchmark::kMicrosecond);

// Bytes a save writes, and so reads back: the owned ranges of every entry and the sites.
uint64_t savedBytes(const shipdata::ReleaseInfo& release) {
  uint64_t perEntry = 0;
  for (const shipdata::ByteRange& r : shipdata::ownedEntryRanges()) perEntry += r.width;
  uint64_t sites = 0;
  for (const shipdata::PatchSite& site : shipdata::patchSites(release))
    sites += site.offBytes.size();
  return perEntry * static_cast<uint64_t>(release.shipCount) + sites;
}

// A 22-ship save (release 1.0): every field, rack and site, the journal with its fsyncs, the
// read-back, the file's fsync and the journal's removal.
void BM_Save22Ships(benchmark::State& state) {
  const auto& release = *shipdata::releaseByCode("1.0");
  testsupport::TempDir dir;
  auto path = dir.write("GAME.OVL", testsupport::makeShipFile(release, 3));
  auto res = shipdata::readShipFile(path);
  if (!res.ok()) {
    state.SkipWithError("read failed");
    return;
  }
  for (auto _ : state) {
    auto w = shipdata::writeShipFile(path, res.data);
    if (!w.ok()) state.SkipWithError("write failed");
  }
  state.counters["bytes_read_back"] = static_cast<double>(savedBytes(release));
}
BENCHMARK(BM_Save22Ships)->Unit(benchmark::kMicrosecond);

}  // namespace
