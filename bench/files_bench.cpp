// Entry reads through the file layer: the sound decoder's sync search (4 bytes, then back 3)
// and plain 1 KB reads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/file_layer.h"

namespace {

constexpr int kEntryBytes = 1 << 20;

// An archive of one 1 MB entry in a temporary folder, opened for the benchmark's run.
class ArchiveFixture {
 public:
  ArchiveFixture() {
    dir_ = (std::filesystem::temp_directory_path() / "tumblecrop-bench-XXXXXX").string();
    if (mkdtemp(dir_.data()) == nullptr) std::abort();
    std::string data = dir_ + "/SOUND.WAC", list = dir_ + "/list.lst";
    std::ofstream(data, std::ios::binary) << std::string(kEntryBytes, 'x');
    std::ofstream(list) << "SND\\SOUND.WAC " << data << "\n";
    archive_ = dir_ + "/B.DAT";
    // The packer's progress lines would mix with the benchmark's table.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    const int packed = tc::PackArchive(archive_.c_str(), list.c_str());
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(null);
    close(saved);
    if (!packed || !tc::OpenArchive(archive_.c_str())) std::abort();
  }
  ~ArchiveFixture() {
    tc::CloseAllArchives();
    std::filesystem::remove_all(dir_);
  }

 private:
  std::string dir_, archive_;
};

void BM_SyncSearch(benchmark::State& state) {
  ArchiveFixture fixture;
  tc::MFileHandle h;
  if (!tc::MFileOpen("SND\\SOUND.WAC", "rb", &h)) std::abort();
  uint8_t word[4];
  for (auto _ : state) {
    if (tc::MFileReadXor(word, 1, 4, &h) != 4) tc::MFileSeek(&h, 0, SEEK_SET);
    else tc::MFileSeek(&h, -3, SEEK_CUR);
    benchmark::DoNotOptimize(word);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1);
}
BENCHMARK(BM_SyncSearch);

void BM_Read1K(benchmark::State& state) {
  ArchiveFixture fixture;
  tc::MFileHandle h;
  if (!tc::MFileOpen("SND\\SOUND.WAC", "rb", &h)) std::abort();
  uint8_t buf[1024];
  for (auto _ : state) {
    if (tc::MFileRead(buf, 1, sizeof buf, &h) != sizeof buf) tc::MFileSeek(&h, 0, SEEK_SET);
    benchmark::DoNotOptimize(buf);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_Read1K);

}  // namespace

BENCHMARK_MAIN();
