// tumbcrop-sounds RECIPE OUT: renders one sound recipe (data/sounds/*.txt) with a small
// synthesiser and writes it as an MPEG audio stream stored for the game's keyed read: layer III
// through libmp3lame or layer II through libtwolame, constant bitrate, no tag frames, every byte
// XORed with the sound key. Deterministic: no clock, noise from fixed seeds.
//
// Recipe lines (a word starting with '#' starts a comment; notes are timed in beats, envelopes
// in seconds):
//   encode  layer2|layer3 RATE mono|stereo KBITS
//   length  SECONDS              the sound's length; notes reaching past it are cut
//   tempo   BPM                  beats per minute (default 60: a beat is a second)
//   fade    SECONDS              a linear fade to silence at the end (default 0)
//   peak    LEVEL                loudest sample after normalising, 0..1 (default 0.7)
//   seed    N                    start of the noise generator (default 1)
//   voice   NAME WAVE ATTACK DECAY SUSTAIN RELEASE GAIN [PAN]
//           WAVE: sine, square, triangle, saw or noise (a noise voice's pitch is its cut-off)
//   note    BEAT BEATS PITCH VOICE    PITCH: A4, C#5, Eb3, 440 (Hz), or FROM>TO for a glide
//   pattern NAME BEATS ... end   notes (and plays) of a pattern, times from its start
//   play    NAME BEAT [TIMES] [TRANSPOSE]   the pattern TIMES times from BEAT, shifted in semitones
#include <lame/lame.h>
#include <twolame.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_layer.h"
#include "core/format_constants.h"

namespace tc {
namespace {

enum class Wave { kSine, kSquare, kTriangle, kSaw, kNoise };

struct Voice {
  Wave wave = Wave::kSine;
  double attack = 0, decay = 0, sustain = 1, release = 0, gain = 1, pan = 0;
};

struct Note {
  double beat = 0, beats = 0;  // start and length
  double from = 0, to = 0;     // Hz at the start and at the end of the note
  std::string voice;
};

struct Pattern {
  double beats = 0;
  std::vector<Note> notes;
};

struct Recipe {
  int layer = 3, rate = 0, channels = 0, kbps = 0;
  double seconds = 0, bpm = 60, fade = 0, peak = 0.7;
  uint32_t seed = 1;
  std::map<std::string, Voice> voices;
  std::map<std::string, Pattern> patterns;
  std::vector<Note> notes;  // the whole piece, patterns played out
};

// Locale-free numbers; false for anything but a whole number token.
bool ParseNumber(const std::string& text, double* out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end;
}

// "A4", "C#5", "Eb3" (A4 = 440 Hz, equal temperament) or a frequency in Hz.
bool ParsePitch(const std::string& text, double* hz) {
  if (ParseNumber(text, hz)) return *hz > 0;
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (text.size() < 2 || text[0] < 'A' || text[0] > 'G') return false;
  int semitone = kSemitone[text[0] - 'A'];
  size_t i = 1;
  if (text[i] == '#') ++semitone, ++i;
  else if (text[i] == 'b') --semitone, ++i;
  double octave = 0;
  if (!ParseNumber(text.substr(i), &octave)) return false;
  const double midi = 12.0 * (octave + 1.0) + semitone;
  *hz = 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
  return true;
}

bool ParseWave(const std::string& text, Wave* wave) {
  static const std::map<std::string, Wave> kWaves = {{"sine", Wave::kSine},
                                                     {"square", Wave::kSquare},
                                                     {"triangle", Wave::kTriangle},
                                                     {"saw", Wave::kSaw},
                                                     {"noise", Wave::kNoise}};
  const auto it = kWaves.find(text);
  if (it == kWaves.end()) return false;
  *wave = it->second;
  return true;
}

bool ParseNote(const std::vector<std::string>& w, Note* note) {
  if (w.size() != 5 || !ParseNumber(w[1], &note->beat) || !ParseNumber(w[2], &note->beats) ||
      note->beat < 0 || note->beats <= 0)
    return false;
  const size_t glide = w[3].find('>');
  if (!ParsePitch(w[3].substr(0, glide), &note->from)) return false;
  note->to = note->from;
  if (glide != std::string::npos && !ParsePitch(w[3].substr(glide + 1), &note->to)) return false;
  note->voice = w[4];
  return true;
}

// "play NAME BEAT [TIMES] [TRANSPOSE]": the pattern's notes into the piece or the open pattern.
bool ParsePlay(const std::vector<std::string>& w, Recipe* r, Pattern* open) {
  double beat = 0, times = 1, transpose = 0;
  const auto it = r->patterns.find(w.size() > 1 ? w[1] : std::string());
  if (w.size() < 3 || w.size() > 5 || it == r->patterns.end() || &it->second == open ||
      !ParseNumber(w[2], &beat) || (w.size() > 3 && !ParseNumber(w[3], &times)) ||
      (w.size() > 4 && !ParseNumber(w[4], &transpose)) || beat < 0 || times < 1)
    return false;
  const Pattern& p = it->second;
  std::vector<Note>& into = open != nullptr ? open->notes : r->notes;
  const double shift = std::pow(2.0, transpose / 12.0);
  for (int i = 0; i < static_cast<int>(times); ++i)
    for (Note n : p.notes) {
      n.beat += beat + i * p.beats;
      n.from *= shift;
      n.to *= shift;
      into.push_back(n);
    }
  return true;
}

bool ParseLine(const std::vector<std::string>& w, Recipe* r, Pattern** open) {
  const std::string& key = w[0];
  double a = 0, b = 0;
  if (key == "note") {
    Note note;
    if (!ParseNote(w, &note) || r->voices.count(note.voice) == 0) return false;
    (*open != nullptr ? (*open)->notes : r->notes).push_back(note);
    return true;
  }
  if (key == "end") {
    if (*open == nullptr || w.size() != 1) return false;
    *open = nullptr;
    return true;
  }
  if (key == "play") return ParsePlay(w, r, *open);
  if (*open != nullptr) return false;  // only notes and plays inside a pattern
  if (key == "encode") {
    if (w.size() != 5 || (w[1] != "layer2" && w[1] != "layer3") ||
        (w[3] != "mono" && w[3] != "stereo") || !ParseNumber(w[2], &a) || !ParseNumber(w[4], &b))
      return false;
    r->layer = w[1] == "layer2" ? 2 : 3;
    r->rate = static_cast<int>(a);
    r->channels = w[3] == "mono" ? 1 : 2;
    r->kbps = static_cast<int>(b);
    return r->rate > 0 && r->kbps > 0;
  }
  if (key == "voice") {
    Voice v;
    if ((w.size() != 8 && w.size() != 9) || !ParseWave(w[2], &v.wave) ||
        !ParseNumber(w[3], &v.attack) || !ParseNumber(w[4], &v.decay) ||
        !ParseNumber(w[5], &v.sustain) || !ParseNumber(w[6], &v.release) ||
        !ParseNumber(w[7], &v.gain) || (w.size() == 9 && !ParseNumber(w[8], &v.pan)))
      return false;
    r->voices[w[1]] = v;
    return v.attack >= 0 && v.decay >= 0 && v.release >= 0 && v.pan >= -1 && v.pan <= 1;
  }
  if (key == "pattern") {
    if (w.size() != 3 || !ParseNumber(w[2], &a) || a <= 0) return false;
    *open = &r->patterns[w[1]];
    **open = Pattern{a, {}};
    return true;
  }
  if (w.size() != 2 || !ParseNumber(w[1], &a)) return false;
  if (key == "length") r->seconds = a;
  else if (key == "tempo") r->bpm = a;
  else if (key == "fade") r->fade = a;
  else if (key == "peak") r->peak = a;
  else if (key == "seed") r->seed = static_cast<uint32_t>(a);
  else return false;
  return a >= 0;
}

bool ReadRecipe(const char* path, Recipe* r) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "Can't open %s\n", path);
    return false;
  }
  Pattern* open = nullptr;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // A comment starts at a '#' that begins a word (C#5 is a pitch).
    for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
      if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') {
        line.resize(at);
        break;
      }
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (!ParseLine(w, r, &open)) {
      std::fprintf(stderr, "%s:%d: bad line\n", path, number);
      return false;
    }
  }
  if (open != nullptr || r->rate == 0 || r->seconds <= 0 || r->bpm <= 0 || r->peak <= 0 ||
      r->peak > 1) {
    std::fprintf(stderr, "%s: needs encode, length, a tempo and a peak in range\n", path);
    return false;
  }
  return true;
}

// Envelope level at t seconds into a note held for `held` seconds.
double Envelope(const Voice& v, double t, double held) {
  auto level = [&v](double x) {
    if (x < v.attack) return x / v.attack;
    x -= v.attack;
    if (x < v.decay) return 1.0 - (1.0 - v.sustain) * x / v.decay;
    return v.sustain;
  };
  if (t < held) return level(t);
  if (v.release <= 0) return 0.0;
  return std::max(0.0, level(held) * (1.0 - (t - held) / v.release));
}

// A 31-bit linear congruential generator, one per note, as white noise in [-1, 1].
struct Noise {
  uint32_t state;
  double Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 1) & 0x3FFFFFFFu) / 536870911.5 - 1.0;
  }
};

void RenderNote(const Recipe& r, const Note& n, uint32_t seed, std::vector<double>* left,
                std::vector<double>* right) {
  const Voice& v = r.voices.at(n.voice);
  const double spb = 60.0 / r.bpm;
  const double held = n.beats * spb;
  const size_t first = static_cast<size_t>(n.beat * spb * r.rate);
  const size_t count = static_cast<size_t>((held + v.release) * r.rate);
  const double angle = (v.pan + 1.0) * std::numbers::pi / 4.0;
  const double gl = r.channels == 1 ? v.gain : v.gain * std::cos(angle) * std::numbers::sqrt2;
  const double gr = r.channels == 1 ? v.gain : v.gain * std::sin(angle) * std::numbers::sqrt2;
  Noise noise{seed};
  double phase = 0, filtered = 0;
  for (size_t i = 0; i < count && first + i < left->size(); ++i) {
    const double t = static_cast<double>(i) / r.rate;
    const double hz = n.from * std::pow(n.to / n.from, std::min(t / held, 1.0));
    double s = 0;
    switch (v.wave) {
      case Wave::kSine: s = std::sin(2.0 * std::numbers::pi * phase); break;
      case Wave::kSquare: s = phase < 0.5 ? 0.6 : -0.6; break;
      case Wave::kTriangle: s = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; break;
      case Wave::kSaw: s = 0.7 * (2.0 * phase - 1.0); break;
      case Wave::kNoise:
        filtered += (1.0 - std::exp(-2.0 * std::numbers::pi * hz / r.rate)) *
                    (noise.Next() - filtered);
        s = filtered;
        break;
    }
    phase += hz / r.rate;
    phase -= std::floor(phase);
    const double e = Envelope(v, t, held) * s;
    (*left)[first + i] += gl * e;
    (*right)[first + i] += gr * e;
  }
}

// The piece as 16-bit samples, one vector per channel, normalised to the recipe's peak.
std::vector<std::vector<short>> Render(const Recipe& r) {
  const size_t total = static_cast<size_t>(r.seconds * r.rate);
  std::vector<double> left(total, 0.0), right(total, 0.0);
  for (size_t i = 0; i < r.notes.size(); ++i)
    RenderNote(r, r.notes[i], r.seed + 7919u * static_cast<uint32_t>(i), &left, &right);
  double loudest = 1e-9;
  for (size_t i = 0; i < total; ++i)
    loudest = std::max({loudest, std::fabs(left[i]), std::fabs(right[i])});
  // A short ramp at the very end even without a fade, so a cut note does not click.
  const size_t fade = std::max(static_cast<size_t>(r.fade * r.rate), size_t{64});
  std::vector<std::vector<short>> out(r.channels, std::vector<short>(total));
  for (size_t i = 0; i < total; ++i) {
    double g = r.peak / loudest * 32767.0;
    if (total - i <= fade) g *= static_cast<double>(total - i - 1) / fade;
    const double v[2] = {left[i] * g, right[i] * g};
    for (int c = 0; c < r.channels; ++c)
      out[c][i] = static_cast<short>(std::clamp(std::floor(v[c] + 0.5), -32767.0, 32767.0));
  }
  return out;
}

bool EncodeLayer3(const Recipe& r, const std::vector<std::vector<short>>& pcm,
                  std::vector<uint8_t>* out) {
  lame_global_flags* g = lame_init();
  if (g == nullptr) return false;
  lame_set_in_samplerate(g, r.rate);
  lame_set_out_samplerate(g, r.rate);
  lame_set_num_channels(g, r.channels);
  lame_set_mode(g, r.channels == 1 ? MONO : JOINT_STEREO);
  lame_set_VBR(g, vbr_off);
  lame_set_brate(g, r.kbps);
  lame_set_quality(g, 5);
  lame_set_bWriteVbrTag(g, 0);  // no Info frame: the first frame holds sound
  lame_set_write_id3tag_automatic(g, 0);
  bool ok = lame_init_params(g) >= 0 && lame_get_out_samplerate(g) == r.rate &&
            lame_get_brate(g) == r.kbps;
  const int n = static_cast<int>(pcm[0].size());
  out->assign(n + n / 4 + 7200 + 7200, 0);
  int bytes = 0;
  if (ok) {
    const short* right = pcm[r.channels - 1].data();
    const int got = lame_encode_buffer(g, pcm[0].data(), right, n, out->data(),
                                       static_cast<int>(out->size()));
    const int tail = got < 0 ? -1 : lame_encode_flush(g, out->data() + got,
                                                      static_cast<int>(out->size()) - got);
    ok = got >= 0 && tail >= 0;
    bytes = ok ? got + tail : 0;
  }
  lame_close(g);
  out->resize(bytes);
  return ok;
}

bool EncodeLayer2(const Recipe& r, const std::vector<std::vector<short>>& pcm,
                  std::vector<uint8_t>* out) {
  twolame_options* o = twolame_init();
  if (o == nullptr) return false;
  twolame_set_version(o, r.rate >= 32000 ? TWOLAME_MPEG1 : TWOLAME_MPEG2);
  twolame_set_num_channels(o, r.channels);
  twolame_set_mode(o, r.channels == 1 ? TWOLAME_MONO : TWOLAME_JOINT_STEREO);
  twolame_set_in_samplerate(o, r.rate);
  twolame_set_out_samplerate(o, r.rate);
  twolame_set_bitrate(o, r.kbps);
  twolame_set_padding(o, TWOLAME_PAD_NO);
  bool ok = twolame_init_params(o) == 0;
  const int n = static_cast<int>(pcm[0].size());
  out->assign(n + n / 2 + 16384, 0);
  int bytes = 0;
  if (ok) {
    const short* right = pcm[r.channels - 1].data();
    const int got = twolame_encode_buffer(o, pcm[0].data(), right, n, out->data(),
                                          static_cast<int>(out->size()));
    const int tail = got < 0 ? -1 : twolame_encode_flush(o, out->data() + got,
                                                         static_cast<int>(out->size()) - got);
    ok = got >= 0 && tail >= 0;
    bytes = ok ? got + tail : 0;
  }
  twolame_close(&o);
  out->resize(bytes);
  return ok;
}

int Run(const char* recipePath, const char* outPath) {
  Recipe recipe;
  if (!ReadRecipe(recipePath, &recipe)) return 1;
  const std::vector<std::vector<short>> pcm = Render(recipe);
  std::vector<uint8_t> stream;
  const bool encoded = recipe.layer == 3 ? EncodeLayer3(recipe, pcm, &stream)
                                         : EncodeLayer2(recipe, pcm, &stream);
  if (!encoded || stream.empty()) {
    std::fprintf(stderr, "%s: the encoder refused the settings\n", recipePath);
    return 1;
  }
  for (uint8_t& b : stream) b ^= formats::kSoundKeyByte;
  if (!WriteFileAtomically(outPath, stream.data(), stream.size())) {
    std::fprintf(stderr, "Can't write %s\n", outPath);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tc

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: tumbcrop-sounds RECIPE OUT\n", stderr);
    return 2;
  }
  return tc::Run(argv[1], argv[2]);
}
