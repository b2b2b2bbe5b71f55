// Four floats side by side in the compiler's vector type (SSE2 registers on x86-64, plain
// scalar code where the machine has none), with the shuffles the transforms need.
#pragma once

namespace tc {

using Lanes = float __attribute__((vector_size(16)));

// Lanes i0..i3 of the eight lanes of a and b (a's first). The two compilers spell the
// two-vector shuffle differently; both give one or two shuffle instructions.
template <int I0, int I1, int I2, int I3>
inline Lanes Shuffle(Lanes a, Lanes b) {
#if defined(__clang__)
  return __builtin_shufflevector(a, b, I0, I1, I2, I3);
#else
  using LaneIndex = int __attribute__((vector_size(16)));
  return __builtin_shuffle(a, b, LaneIndex{I0, I1, I2, I3});
#endif
}

// Lanes a[l] becomes lane l of each of the four.
inline void Transpose(Lanes a[4]) {
  const Lanes t0 = Shuffle<0, 4, 1, 5>(a[0], a[1]);
  const Lanes t1 = Shuffle<2, 6, 3, 7>(a[0], a[1]);
  const Lanes t2 = Shuffle<0, 4, 1, 5>(a[2], a[3]);
  const Lanes t3 = Shuffle<2, 6, 3, 7>(a[2], a[3]);
  a[0] = Shuffle<0, 1, 4, 5>(t0, t2);
  a[1] = Shuffle<2, 3, 6, 7>(t0, t2);
  a[2] = Shuffle<0, 1, 4, 5>(t1, t3);
  a[3] = Shuffle<2, 3, 6, 7>(t1, t3);
}

}  // namespace tc
