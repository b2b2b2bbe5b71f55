/*
 * Decodes the table's MPEG rows on up to four threads that share one job list and its lock.
 * StartSoundDecodes reads the files and completes the list before the first worker starts. The
 * workers decode streams to floats side by side, then make the PCM one job at a time in list
 * order. TakeSoundDecode waits for a row's job and hands its PCM over; FinishSoundDecodes joins
 * the workers and frees the rest.
 */
#include "audio/sound_decodes.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "core/file_layer.h"
#include "core/format_constants.h"
#include "core/memory.h"

namespace tc {

namespace {

constexpr unsigned kMostWorkers = 4;

}  // namespace

struct SoundDecodeJobs {
  struct Job {
    int row = 0;  // of kSoundTable
    uint8_t* bytes = nullptr;
    int32_t size = 0;
    DecodedSoundInfo pcm{};
    int result = 0;
    bool taken = false;
  };
  // Must not grow once workers run: they hold references into it.
  std::vector<Job> jobs;
  std::vector<std::thread> workers;
  std::mutex lock;
  std::condition_variable turn;
  size_t next = 0;  // the next job a worker takes
  size_t made = 0;  // jobs whose PCM is made, always the first ones

  // Takes jobs in order; the floats are decoded alongside the other workers, the PCM is made
  // when every earlier job has made its own.
  void Work() {
    for (;;) {
      std::unique_lock<std::mutex> held(lock);
      if (next >= jobs.size()) return;
      const size_t k = next++;
      held.unlock();
      Job& job = jobs[k];
      MemoryByteSource source(job.bytes, static_cast<size_t>(job.size));
      DecodedFrames frames;
      const int stored = DecodeStreamFrames(&source, formats::kSoundKeyByte, &frames);
      held.lock();
      // Job 2 waits here until made is 2, so the shared dither generator is drawn in table order.
      // The lock stays held while the PCM is made.
      turn.wait(held, [&] { return made == k; });
      if (stored) {
        job.result = PcmFromDecodedFrames(frames, &job.pcm, 0, 1.0);
      } else {
        // Short of memory for the floats: the plain decode, still in its turn.
        MemoryByteSource again(job.bytes, static_cast<size_t>(job.size));
        job.result = DecodeStreamToPcm(&again, formats::kSoundKeyByte, &job.pcm, 0, 1.0);
      }
      made = k + 1;
      held.unlock();
      turn.notify_all();
      FreeDecodedFrames(&frames);
    }
  }
};

void StartSoundDecodes() {
  if (gSound.decodeJobs != nullptr) return;
  auto* d = new SoundDecodeJobs;
  for (int row = 0; row < kSoundSlots; ++row) {
    const SoundTableEntry& e = kSoundTable[row];
    if (e.name[0] == '\0' || !e.decode || e.slot < 0 || e.slot >= kSoundSlots) continue;
    SoundDecodeJobs::Job job;
    job.row = row;
    job.bytes = static_cast<uint8_t*>(LoadFileToMemory(e.name, &job.size));
    d->jobs.push_back(job);
    // The null entry stays in the list, so allRead turns false and no worker starts.
    if (job.bytes == nullptr) break;
  }
  const bool allRead = std::all_of(d->jobs.begin(), d->jobs.end(), [](const auto& job) {
    return job.bytes != nullptr;
  });
  // An unknown core count, given as 0, counts as 2 and allows one worker; 8 cores allow four.
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  const unsigned wanted = std::min<unsigned>({kMostWorkers, cores - 1,
                                              static_cast<unsigned>(d->jobs.size())});
  if (allRead) {
    try {
      for (unsigned i = 0; i < wanted; ++i) d->workers.emplace_back([d] { d->Work(); });
    } catch (const std::system_error&) {
      // The workers that started take every job.
    }
  }
  gSound.decodeJobs = d;
  // Frees through gSound.decodeJobs, which must be set first.
  if (d->workers.empty()) FinishSoundDecodes();
}

int TakeSoundDecode(int row, DecodedSoundInfo* out, int* result) {
  SoundDecodeJobs* d = gSound.decodeJobs;
  if (d == nullptr) return 0;
  for (size_t k = 0; k < d->jobs.size(); ++k) {
    SoundDecodeJobs::Job& job = d->jobs[k];
    if (job.row != row || job.taken) continue;
    std::unique_lock<std::mutex> held(d->lock);
    d->turn.wait(held, [&] { return d->made > k; });
    *out = job.pcm;
    *result = job.result;
    // The caller owns the PCM now; clearing the pointer keeps FinishSoundDecodes from freeing it
    // too.
    job.pcm = DecodedSoundInfo{};
    job.taken = true;
    return 1;
  }
  return 0;
}

void FinishSoundDecodes() {
  SoundDecodeJobs* d = gSound.decodeJobs;
  if (d == nullptr) return;
  // Workers read job.bytes until the list runs out, so they must end before anything is freed.
  for (std::thread& t : d->workers) t.join();
  for (SoundDecodeJobs::Job& job : d->jobs) {
    MemFree(job.bytes);
    MemFree(job.pcm.pcm);
  }
  delete d;
  gSound.decodeJobs = nullptr;
}

}  // namespace tc
