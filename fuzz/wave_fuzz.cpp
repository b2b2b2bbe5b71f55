// Any bytes taken as a WAVE file must be refused or give a data chunk that lies inside them, in
// a format the mixer plays; that data then mixes without a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/mixer.h"
#include "audio/wave.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tc::WaveInfo info;
  if (tc::ParseWave(data, size, &info) != tc::WaveResult::Ok) return 0;
  const tc::WaveFormat& f = info.format;
  Check(info.dataOffset <= size && info.dataBytes <= size - info.dataOffset);
  Check(f.formatTag == 1 && f.bits == 16 && (f.channels == 1 || f.channels == 2));
  Check(f.blockAlign == f.channels * 2);

  const uint32_t frames = info.dataBytes / f.blockAlign;
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * f.channels);
  if (!pcm.empty()) std::memcpy(pcm.data(), data + info.dataOffset, pcm.size() * sizeof(int16_t));
  static tc::Mixer mixer;
  static int16_t out[2 * 300];
  const bool set = mixer.SetSound(0, pcm.data(), frames, f.channels, static_cast<int>(f.rate));
  Check(set == (frames > 0));
  mixer.SetVolume(0, -static_cast<int32_t>(size % 10001));
  mixer.SetPan(0, static_cast<int32_t>(f.rate % 20001) - 10000);
  mixer.Play(0, (size & 1) != 0);
  mixer.Mix(out, 300);
  mixer.Mix(nullptr, static_cast<int>(f.bytesPerSecond & 0x7FFFFFF));
  mixer.Mix(out, 300);
  mixer.Empty(0);
  return 0;
}
