// Open (recognise + read everything) and save (write every field and site) of a 23-ship file.
#include <benchmark/benchmark.h>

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

}  // namespace
